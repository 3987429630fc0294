#include "screens/record.h"

#include <array>
#include <cctype>

#include "console/safe_text.h"
#include "numbers/display.h"

namespace korvanex {

namespace {

constexpr std::string_view entry_start = "==== KORVANEX record entry ====\n";
constexpr std::string_view entry_end = "==== end of entry ====\n";

// Questions that only wait for Enter before a page goes on.
constexpr std::array<std::string_view, 3> pause_questions = {"", "HIT <ENTER> TO CONTINUE", "PRESS <ENTER> TO CONTINUE..."};

bool is_pause(std::string_view question) {
    for (const std::string_view pause : pause_questions) {
        if (question == pause) return true;
    }
    return false;
}

bool is_name_character(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

const Symbol* symbol_named(std::string_view name, std::initializer_list<Symbol> symbols) {
    for (const Symbol& symbol : symbols) {
        if (symbol.name == name) return &symbol;
    }
    return nullptr;
}

// The expression with each symbol's name replaced by its value; numbers
// ("5.5") and other words stay as they are.
std::string with_values(std::string_view expression, std::initializer_list<Symbol> symbols) {
    std::string out;
    std::size_t i = 0;
    while (i < expression.size()) {
        if (!is_name_character(expression[i])) {
            out += expression[i++];
            continue;
        }
        std::size_t end = i;
        while (end < expression.size() && (is_name_character(expression[end]) || expression[end] == '.')) ++end;
        const std::string_view word = expression.substr(i, end - i);
        const Symbol* symbol = symbol_named(word, symbols);
        if (symbol == nullptr) {
            out += word;
        } else {
            // A negative value in brackets: "- (-8)", not "- -8".
            const std::string number = shown_number(symbol->value);
            out += symbol->value < Real() ? "(" + number + ")" : number;
        }
        i = end;
    }
    return out;
}

std::string with_unit(std::string number, std::string_view unit) {
    if (!unit.empty()) number.append(" ").append(unit);
    return number;
}

std::string legend(std::initializer_list<Symbol> symbols) {
    std::string text;
    for (const Symbol& symbol : symbols) {
        if (!text.empty()) text += ", ";
        text.append(symbol.name).append(" = ").append(symbol.meaning);
        if (!symbol.unit.empty()) text.append(" (").append(symbol.unit).append(")");
    }
    return text;
}

}  // namespace

std::string shown_number(Real value) {
    std::string text = real_to_text(value);
    if (text.front() == ' ') text.erase(0, 1);
    return text;
}

void CaseRecord::begin(int item, std::string_view item_name) {
    item_ = item;
    item_name_ = item_name;
    begin_again();
}

void CaseRecord::begin_again() {
    lines_.clear();
    open_ = true;
    has_result_ = false;
}

void CaseRecord::add(std::string_view label, std::string_view text) {
    lines_.append(label).append(": ").append(text).append("\n");
}

void CaseRecord::answered(std::string_view question, std::string_view answer) {
    if (!keeping() || is_pause(question)) return;
    std::string line = std::string(question).append("?");
    if (!answer.empty()) line.append(" ").append(record_text(answer));
    add("Asked", line);
}

void CaseRecord::formula(std::string_view text, std::initializer_list<Symbol> symbols) {
    if (!keeping()) return;
    const std::size_t equals = text.find(" = ");
    const std::string_view result_name = text.substr(0, equals);
    const std::string_view expression = text.substr(equals + 3);
    const Symbol* result = symbol_named(result_name, symbols);
    add("Formula", std::string(text).append(", where ").append(legend(symbols)));
    std::string substituted = std::string(result_name).append(" = ").append(with_values(expression, symbols));
    if (result != nullptr) substituted.append(" = ").append(with_unit(shown_number(result->value), result->unit));
    add("With values", substituted);
}

void CaseRecord::shown(std::string_view what, Real value, std::string_view unit) {
    if (!keeping()) return;
    add("Shown", std::string(what).append(" = ").append(with_unit(shown_number(value), unit)));
    has_result_ = true;
}

void CaseRecord::result(std::string_view what, Real value, std::string_view unit) {
    if (!keeping()) return;
    add("Result", std::string(what).append(" = ").append(with_unit(shown_number(value), unit)));
    has_result_ = true;
}

void CaseRecord::write_entry() { finish_and_write(std::nullopt); }

void CaseRecord::end_run() { open_ = false; }

void CaseRecord::end_program(std::string_view how) {
    if (has_result_) finish_and_write(how);
    open_ = false;
}

void CaseRecord::finish_and_write(std::optional<std::string_view> ending) {
    if (!keeping() || !has_result_) return;
    std::string entry(entry_start);
    RecordSink& sink = *settings_->sink;
    const std::string case_reference = sink.case_reference(settings_->case_reference);
    entry.append("Date: ").append(sink.local_time()).append("\n");
    entry.append("Case: ").append(case_reference.empty() ? "none given" : case_reference).append("\n");
    entry.append("Item: ").append(std::to_string(item_)).append(" ").append(item_name_).append("\n");
    entry += lines_;
    if (ending) entry.append("Ended: ").append(*ending).append("\n");
    entry += entry_end;
    sink.write_entry(entry);
    open_ = false;
}

}  // namespace korvanex
