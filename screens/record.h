#pragma once
// The case record: for every calculation that shows a result, one entry with
// the questions and answers, each formula in symbols and with the values put
// in, the values shown on the way and the results, every number as the
// screen shows it. The entry goes to the sink whole, as soon as the last
// result is on the screen; without a sink nothing is kept.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/line_input.h"
#include "formulas/calculation.h"
#include "formulas/unit.h"
#include "interfaces/record_sink.h"
#include "numbers/real.h"

namespace korvanex {

// Where the entries go (none: no record is kept) and the case reference
// each entry's head names (empty: none was given).
struct RecordSettings {
    RecordSink* sink = nullptr;
    std::string case_reference;
};

// The frame of every entry, the screens' and `korvanex calc`'s alike, by
// which a reader finds them in the file: its first line and its head (the
// date, the case reference as the sink has it now, the program's name and
// version), and its last line.
inline constexpr std::string_view record_entry_start = "==== KORVANEX record entry ====\n";
inline constexpr std::string_view record_entry_end = "==== end of entry ====\n";
std::string record_entry_head(RecordSink& sink, std::string_view case_reference_at_start);

// How a screen run ended, as the menu learns it.
enum class [[nodiscard]] ScreenEnding {
    after_result,  // the user went back after the result was shown
    aborted,       // the zero-input guard, or no result to show
};

class CaseRecord : public AnswerObserver {
public:
    CaseRecord() = default;
    explicit CaseRecord(const RecordSettings& settings) : settings_(&settings) {}

    // A screen run starts; its item's number and name head the entry.
    void begin(int item, std::string_view item_name);
    // The screen starts a calculation again (each pass of item 11).
    void begin_again();

    void answered_number(std::string_view question, std::string_view typed, Real value) override;
    void answered_text(std::string_view question, std::string_view text) override;
    // The answers a calculation is about to be given, `inputs` in the order
    // it declares them: an answer that a rule of the calculation takes as
    // another value is noted as such at once, so that the note stands even
    // where a formula then fails.
    void taking(const formulas::Calculation& calculation, const std::vector<Real>& inputs);
    // Each formula of the calculation, in symbols and with the values put
    // in; a value a rule replaced is noted beside the answer or the worked
    // value that gave it.
    void calculated(const formulas::Worked& worked);
    // A value the screen shows on the way to the result.
    void shown(std::string_view what, Real value, formulas::Unit unit);
    // A result, with its metric equivalent.
    void result(std::string_view what, Real value, formulas::Unit unit);

    // The calculation's last result is on the screen: the entry goes out.
    void write_entry();
    // The screen run is over; a run without a result leaves nothing.
    void end_run(ScreenEnding ending);
    // The program ends in the middle of a calculation: an entry with a
    // result is written with how it ended.
    void end_program(std::string_view how);

private:
    // A line of the entry, and the value it gave that a rule of the
    // calculation may take as another.
    struct Line {
        std::string text;
        std::optional<Real> value;
        std::optional<Real> taken;
        bool replaced_by_rule = false;
        bool empty_answer = false;  // shown as its value, 0, unless a rule took it as another
    };

    bool keeping() const { return settings_ != nullptr && settings_->sink != nullptr && open_; }
    void add(std::string_view label, std::string text, std::optional<Real> value = std::nullopt,
             std::optional<Real> taken = std::nullopt);
    void note_taken_input(std::span<const formulas::InputFacts> facts, const std::vector<Real>& inputs,
                          std::size_t replaced, Real taken);
    void finish_and_write(std::optional<std::string_view> ending);

    const RecordSettings* settings_ = nullptr;
    int item_ = 0;
    std::string item_name_;
    std::vector<Line> lines_;
    bool open_ = false;
    bool has_result_ = false;
};

}  // namespace korvanex
