/*
 * Collects the lines of one calculation while a screen runs and sends them to the sink as a single
 * text. begin or begin_again opens an entry, answers, formulas and results add lines to it, and
 * finish_and_write sends it and closes it. Additions made while it is closed, or without a sink,
 * are ignored. Lines also keep the value they gave, so that a value replaced by a rule of the
 * calculation can later be noted beside its source.
 */
#include "screens/record.h"

#include <algorithm>

#include "console/safe_text.h"
#include "interfaces/program.h"
#include "numbers/answer.h"
#include "numbers/display.h"

namespace korvanex {

namespace {

// "35.46914 M.P.H.": the unit as the screens spell it.
std::string with_unit_spelled(std::string number, formulas::Unit unit) {
    // A unit with no spelling adds nothing, not even the separating blank.
    const std::string_view spelled = formulas::facts(unit).spelled;
    if (!spelled.empty()) number.append(" ").append(spelled);
    return number;
}

// "35.46914 M.P.H. (57.08204 km/h)"
std::string with_metric_equivalent(Real value, formulas::Unit unit) {
    std::string text = with_unit_spelled(shown_number(value), unit);
    if (const auto metric = formulas::metric_figure(value, unit)) text.append(" (").append(*metric).append(")");
    return text;
}

}  // namespace

std::string record_entry_head(RecordSink& sink, std::string_view case_reference_at_start) {
    // The sink is asked at the time of writing, so the head can name another reference than the
    // one given at the start.
    const std::string case_reference = sink.case_reference(case_reference_at_start);
    std::string head(record_entry_start);
    head.append("Date: ").append(sink.local_time()).append("\n");
    head.append("Case: ").append(case_reference.empty() ? "none given" : case_reference).append("\n");
    head.append("Program: ").append(program_and_version).append("\n");
    return head;
}

void CaseRecord::begin(int item, std::string_view item_name) {
    item_ = item;
    item_name_ = item_name;
    begin_again();
}

void CaseRecord::begin_again() {
    // Drops the previous pass's lines and result mark. Without this, a second pass would repeat
    // the first one's lines, and an early end could write an entry with no result of its own.
    lines_.clear();
    open_ = true;
    has_result_ = false;
}

void CaseRecord::add(std::string_view label, std::string text, std::optional<Real> value, std::optional<Real> taken) {
    lines_.push_back({std::string(label).append(": ").append(text), value, taken});
}

// What was typed stands in the entry when the value taken shows otherwise.
void CaseRecord::answered_number(std::string_view question, std::string_view typed, Real value) {
    if (!keeping()) return;
    const std::string asked = std::string(question).append("?");
    // An answer of nothing but blanks is stored without a value in its text; finish_and_write
    // later adds either " 0" or the value a rule took instead.
    if (typed.find_first_not_of(' ') == std::string_view::npos) {
        add("Asked", asked, value);
        lines_.back().empty_answer = true;
        return;
    }
    // If the typed text shows the same number, the number's display form is enough. Otherwise the
    // typed text is kept and the value is passed as taken, which adds "(taken as ...)" after it.
    const bool as_typed = shows_as_typed(typed, value);
    const std::string answer = as_typed ? shown_number(value) : record_text(typed);
    add("Asked", asked + " " + answer, value, as_typed ? std::nullopt : std::optional<Real>(value));
}

void CaseRecord::answered_text(std::string_view question, std::string_view text) {
    if (!keeping()) return;
    std::string line = std::string(question).append("?");
    if (!text.empty()) line.append(" ").append(record_text(text));
    add("Asked", line);
}

// Expects one input for each declared one, in that order, because facts and inputs are read with
// the same index.
void CaseRecord::taking(const formulas::Calculation& calculation, const std::vector<Real>& inputs) {
    if (!keeping()) return;
    const std::span<const formulas::InputFacts> facts = calculation.inputs();
    for (std::size_t i = 0; i < facts.size(); ++i) {
        if (!facts[i].rule) continue;
        const Real taken = facts[i].rule->applied(inputs[i]);
        if (taken != inputs[i]) note_taken_input(facts, inputs, i, taken);
    }
}

void CaseRecord::calculated(const formulas::Worked& worked) {
    if (!keeping()) return;
    // May repeat an earlier call for the same inputs; lines already marked as replaced keep their
    // note.
    taking(worked.calculation(), worked.given_inputs());
    for (const formulas::StepFacts& step : worked.calculation().steps()) {
        const formulas::Formula& formula = *step.formula;
        // A value a rule replaced shows as worked out, with what was taken.
        Real value = worked[step.quantity];
        std::optional<Real> taken;
        for (const formulas::Worked::Replacement& replacement : worked.replacements()) {
            if (replacement.quantity == step.quantity) {
                value = replacement.given;
                taken = replacement.taken;
            }
        }
        add("Formula", formula.text().append(", where ").append(formula.legend()));
        add("With values", formula.with_values(worked.symbol_values(step), value), value, taken);
        if (taken) lines_.back().replaced_by_rule = true;
    }
}

// Beside the answer that gave the input replaced. The screens with a rule
// ask the inputs declared after it after it, so the latest answers with
// their values are passed over first: a drag factor of 0 answered after a
// radius of 0 keeps its own line. An answer noted already stays as it is.
void CaseRecord::note_taken_input(std::span<const formulas::InputFacts> facts, const std::vector<Real>& inputs,
                                  std::size_t replaced, Real taken) {
    // Searches from the newest line towards the oldest by value alone, since a line does not know
    // which input it answered.
    const auto answer_of = [this](auto from, Real value) {
        return std::find_if(from, lines_.rend(), [value](const Line& line) { return line.value == value; });
    };
    auto before = lines_.rbegin();
    // For a radius of 0 and a drag factor of 0, with the radius replaced, this step finds the drag
    // factor's line first and moves before to the line above it, so the next search reaches the
    // radius.
    for (std::size_t later = facts.size() - 1; later > replaced && before != lines_.rend(); --later) {
        const auto answer = answer_of(before, inputs[later]);
        before = answer == lines_.rend() ? answer : std::next(answer);
    }
    auto line = answer_of(before, inputs[replaced]);
    // The answers may not stand in the declared order, so a failed search starts again from the
    // newest line.
    if (line == lines_.rend()) line = answer_of(lines_.rbegin(), inputs[replaced]);
    // An input that matches no line, such as one that was not typed, gets no note.
    if (line == lines_.rend() || line->replaced_by_rule) return;
    line->taken = taken;
    line->replaced_by_rule = true;
}

void CaseRecord::shown(std::string_view what, Real value, formulas::Unit unit) {
    if (!keeping()) return;
    add("Shown", std::string(what).append(" = ").append(with_unit_spelled(shown_number(value), unit)));
    // A value shown on the way counts as a result too, so end_program writes an entry even if the
    // final result was not reached.
    has_result_ = true;
}

void CaseRecord::result(std::string_view what, Real value, formulas::Unit unit) {
    if (!keeping()) return;
    add("Result", std::string(what).append(" = ").append(with_metric_equivalent(value, unit)));
    has_result_ = true;
}

void CaseRecord::write_entry() { finish_and_write(std::nullopt); }

void CaseRecord::end_run(ScreenEnding ending) {
    // The zero guard leaves no calculation to keep, whatever was asked.
    if (ending == ScreenEnding::aborted) lines_.clear();
    // Closes without writing: an entry not sent by now is lost, and later additions are ignored
    // until the next begin.
    open_ = false;
}

void CaseRecord::end_program(std::string_view how) {
    // After write_entry the result mark is still set, but the entry is closed, so finish_and_write
    // does not send it twice.
    if (has_result_) finish_and_write(how);
    open_ = false;
}

void CaseRecord::finish_and_write(std::optional<std::string_view> ending) {
    if (!keeping() || !has_result_) return;
    RecordSink& sink = *settings_->sink;
    std::string entry = record_entry_head(sink, settings_->case_reference);
    entry.append("Item: ").append(std::to_string(item_)).append(" ").append(item_name_).append("\n");
    for (const Line& line : lines_) {
        entry += line.text;
        // A blank answer reads "...? 0" as it stands, but "...? (taken as ...)" when a rule
        // replaced it, so the 0 never stands beside the replacement.
        if (line.empty_answer && !line.taken) entry += " 0";
        if (line.taken) entry.append(" (taken as ").append(shown_number(*line.taken)).append(")");
        entry += "\n";
    }
    if (ending) entry.append("Ended: ").append(*ending).append("\n");
    entry += record_entry_end;
    sink.write_entry(entry);
    // Keeps later answers, such as the one to a run-again question, out of the entry already sent.
    open_ = false;
}

}  // namespace korvanex
