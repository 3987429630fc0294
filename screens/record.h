#pragma once
// The case record: for every calculation that shows a result, one entry with
// the questions and answers, each formula in symbols and with the values put
// in, the values shown on the way and the results, every number as the
// screen shows it. The entry goes to the sink whole, as soon as the last
// result is on the screen; without a sink nothing is kept.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "console/line_input.h"
#include "console/record_sink.h"
#include "numbers/real.h"

namespace korvanex {

// A symbol of a formula: what it stands for, its unit (may be empty) and the
// value it had in this calculation.
struct Symbol {
    std::string_view name;
    std::string_view meaning;
    std::string_view unit;
    Real value;
};

// Where the entries go (none: no record is kept) and the case reference
// each entry's head names (empty: none was given).
struct RecordSettings {
    RecordSink* sink = nullptr;
    std::string case_reference;
};

class CaseRecord : public AnswerObserver {
public:
    CaseRecord() = default;
    explicit CaseRecord(const RecordSettings& settings) : settings_(&settings) {}

    // A screen run starts; its item's number and name head the entry.
    void begin(int item, std::string_view item_name);
    // The screen starts a calculation again (each pass of item 11).
    void begin_again();

    void answered(std::string_view question, std::string_view answer) override;
    // `text` is "RESULT = expression", the result's symbol first.
    void formula(std::string_view text, std::initializer_list<Symbol> symbols);
    // A value the screen shows on the way to the result.
    void shown(std::string_view what, Real value, std::string_view unit);
    void result(std::string_view what, Real value, std::string_view unit);

    // The calculation's last result is on the screen: the entry goes out.
    void write_entry();
    // The run ends without a result after its entry: nothing more to keep.
    void end_run();
    // The program ends in the middle of a calculation: an entry with a
    // result is written with how it ended.
    void end_program(std::string_view how);

private:
    bool keeping() const { return settings_ != nullptr && settings_->sink != nullptr && open_; }
    void add(std::string_view label, std::string_view text);
    void finish_and_write(std::optional<std::string_view> ending);

    const RecordSettings* settings_ = nullptr;
    int item_ = 0;
    std::string item_name_;
    std::string lines_;
    bool open_ = false;
    bool has_result_ = false;
};

// A number as the screen shows it, without the blank that stands for "+".
std::string shown_number(Real value);

}  // namespace korvanex
