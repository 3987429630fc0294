#include "uncertainty/reports/case_form.h"

#include <algorithm>
#include <set>

#include "uncertainty/reports/report_text.h"
#include "uncertainty/request/plausibility.h"
#include "uncertainty/request/request_line.h"
#include "uncertainty/request/settings.h"

namespace korvanex::uncertainty {

namespace {

using formulas::Calculation;
using formulas::CalculationVariant;
using formulas::CommandCalculation;
using formulas::InputFacts;

constexpr std::string_view missing = "missing";
// Beside the field of a yes/no choice, as the screen asks it.
constexpr std::string_view choice_question = "was it a rear or side collision?";

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::set<std::string_view> names_of(const Calculation& calculation) {
    std::set<std::string_view> names;
    for (const InputFacts& input : calculation.inputs()) names.insert(input.name);
    return names;
}

// The inputs of `a` that `b` does not take, in a's order.
std::vector<std::string_view> minus(const Calculation& a, const Calculation& b) {
    const auto in_b = names_of(b);
    std::vector<std::string_view> rest;
    for (const InputFacts& input : a.inputs())
        if (!in_b.contains(input.name)) rest.push_back(input.name);
    return rest;
}

// A chained input: one input of a variant, or the inputs another variant
// works it out from (drag, or test-speed and test-skid).
struct Chain {
    std::string_view input;
    std::vector<std::string_view> from;
};

std::vector<Chain> chains_of(const CommandCalculation& command) {
    std::vector<Chain> chains;
    for (std::size_t a = 0; a < command.variants.size(); ++a)
        for (std::size_t b = a + 1; b < command.variants.size(); ++b) {
            const auto only_a = minus(*command.variants[a].calculation, *command.variants[b].calculation);
            const auto only_b = minus(*command.variants[b].calculation, *command.variants[a].calculation);
            if (only_a.size() == 1 && !only_b.empty()) chains.push_back({only_a.front(), only_b});
        }
    return chains;
}

bool is_chained(const std::vector<Chain>& chains, std::string_view name) {
    return std::any_of(chains.begin(), chains.end(), [name](const Chain& chain) {
        return chain.input == name || std::find(chain.from.begin(), chain.from.end(), name) != chain.from.end();
    });
}

bool in_every_variant(const CommandCalculation& command, std::string_view name) {
    return std::all_of(command.variants.begin(), command.variants.end(),
                       [name](const CalculationVariant& variant) { return names_of(*variant.calculation).contains(name); });
}

// An input the form may leave empty: one that only some variants take and
// that is no chained input (speed3, speed4).
bool is_optional(const CommandCalculation& command, std::string_view name) {
    return !in_every_variant(command, name) && !is_chained(chains_of(command), name);
}

// The first input of that name among the variants, with its calculation.
struct FoundInput {
    const Calculation* calculation;
    const InputFacts* facts;
};
std::optional<FoundInput> find_input(const CommandCalculation& command, std::string_view name) {
    for (const CalculationVariant& variant : command.variants)
        for (const InputFacts& input : variant.calculation->inputs())
            if (input.name == name) return FoundInput{variant.calculation, &input};
    return std::nullopt;
}

// What the input stands for, as the first formula that takes it says.
std::string_view meaning_of(const FoundInput& found) {
    for (const formulas::StepFacts& step : found.calculation->steps())
        for (std::size_t i = 0; i < step.symbols.size(); ++i)
            if (step.symbols[i] == found.facts->quantity) return step.formula->inputs()[i].meaning;
    return {};
}

Json input_entry(const CommandCalculation& command, std::string_view name) {
    const FoundInput found = *find_input(command, name);
    Json units = Json::array();
    for (const UnitChoice& choice : unit_choices(found.facts->unit))
        units.push_back({{"name", choice.name}, {"shown", choice.shown}});
    return {{"name", name},
            {"unit", formulas::facts(found.facts->unit).symbol},
            {"meaning", meaning_of(found)},
            {"units", units},
            {"optional", is_optional(command, name)}};
}

Json catalogue_entry(const CommandCalculation& command) {
    Json inputs = Json::array();
    std::set<std::string_view> listed;
    for (const CalculationVariant& variant : command.variants)
        for (const InputFacts& input : variant.calculation->inputs())
            if (listed.insert(input.name).second) inputs.push_back(input_entry(command, input.name));
    Json chains = Json::array();
    for (const Chain& chain : chains_of(command)) chains.push_back({{"input", chain.input}, {"from", chain.from}});
    Json choice = nullptr;
    if (command.choice)
        choice = {{"name", *command.choice},
                  {"meaning", choice_question},
                  {"default", command.choice_default ? "yes" : "no"}};
    Json results = Json::array();
    std::set<std::string_view> named;
    for (const CalculationVariant& variant : command.variants)
        for (const formulas::StepFacts& step : variant.calculation->steps())
            if (!step.name.empty() && named.insert(step.name).second)
                results.push_back({{"name", step.name}, {"unit", formulas::facts(step.formula->result().unit).symbol}});
    return {{"calculation", command.name}, {"items", command.items}, {"inputs", inputs},
            {"chains", chains},           {"choice", choice},       {"results", results}};
}

// The text of a field, or of anything the page sent that is not one: empty.
std::string text_of(const Json& json, std::string_view key) {
    const auto found = json.find(key);
    return found != json.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::optional<Spread> spread_named(std::string_view name) {
    for (const Spread spread : {Spread::fixed, Spread::range, Spread::uniform, Spread::normal, Spread::triangular})
        if (spread_name(spread) == name) return spread;
    return std::nullopt;
}

// A number of a row as the request gives it: with the row's unit unless it
// has one of its own or the row's is the input's own. A word typed after
// the number ("100FT") stays alone, so that the refusal names it as typed.
std::string number_in_unit(std::string_view number, std::string_view unit, formulas::Unit own) {
    const std::string text(trimmed(number));
    const auto choices = unit_choices(own);
    if (!number_and_unit(text).unit.empty() || choices.empty() || unit == choices.front().name) return text;
    const char last = text.empty() ? ' ' : text.back();
    const bool ends_in_a_word = ((last >= 'a' && last <= 'z') || (last >= 'A' && last <= 'Z')) &&
                                std::holds_alternative<std::string>(read_number(text, formulas::Unit::none));
    return ends_in_a_word ? text : text + std::string(unit);
}

// What reading the form found: each field's and row's verdict and the
// request the rows read make.
struct Reading {
    Json fields = Json::object();
    Json rows = Json::object();
    Json settings = Json::object();
    Json warnings = Json::object();
    bool incomplete = false;
    bool refused = false;
    Request request = one_calculation("", {});

    std::vector<std::pair<std::string, std::string>>& inputs() { return request.steps.front().inputs; }
};

// A row's numbers in the request's terms, with each one's verdict.
struct RowNumbers {
    std::vector<std::string> texts;
    Json verdicts = Json::array();
    bool all_empty = true;
    bool complete = true;
    bool refused = false;
};

RowNumbers read_numbers(const Json& row, Spread spread, formulas::Unit unit) {
    const std::string unit_name = text_of(row, "unit");
    const auto found = row.find("numbers");
    const Json given = found != row.end() && found->is_array() ? *found : Json::array();
    RowNumbers numbers;
    for (std::size_t i = 0; i < number_count(spread); ++i) {
        const std::string typed = i < given.size() && given[i].is_string() ? given[i].get<std::string>() : "";
        numbers.texts.push_back(number_in_unit(typed, unit_name, unit));
        if (trimmed(typed).empty()) {
            numbers.verdicts.push_back(missing);
            numbers.complete = false;
            continue;
        }
        numbers.all_empty = false;
        auto read = read_number(numbers.texts.back(), unit);
        const auto* problem = std::get_if<std::string>(&read);
        numbers.verdicts.push_back(problem != nullptr ? *problem : "");
        if (problem != nullptr) numbers.complete = false;
        if (problem != nullptr) numbers.refused = true;
    }
    return numbers;
}

void read_row(const CommandCalculation& command, const std::string& name, const Json& row, Reading& reading) {
    if (command.choice && name == *command.choice) {
        reading.inputs().emplace_back(name, text_of(row, "value"));
        return;
    }
    const auto found = find_input(command, name);
    const auto spread = spread_named(text_of(row, "kind"));
    if (!found || !spread) {
        reading.rows[name] = "no input of " + std::string(command.name);
        reading.refused = true;
        return;
    }
    const RowNumbers numbers = read_numbers(row, *spread, found->facts->unit);
    if (numbers.all_empty && is_optional(command, name)) {
        reading.fields[name] = Json(numbers.texts.size(), "");
        return;
    }
    reading.fields[name] = numbers.verdicts;
    reading.refused |= numbers.refused;
    if (!numbers.complete) {
        reading.incomplete = true;
        return;
    }
    const std::string value = value_text(*spread, numbers.texts);
    const ReadValue read = read_input_value(value, found->facts->unit);
    if (const auto* problem = std::get_if<std::string>(&read)) {
        reading.rows[name] = *problem;
        reading.refused = true;
        return;
    }
    if (auto warnings = plausibility_warnings(found->facts->unit, std::get<InputValue>(read), value); !warnings.empty())
        reading.warnings[name] = std::move(warnings);
    reading.inputs().emplace_back(name, value);
}

// The settings as the command line reads the same texts, blanks included.
void read_settings(const Json& form, Reading& reading) {
    const auto note = [&reading](std::string_view setting, bool read, std::string_view rule) {
        reading.settings[setting] = read ? std::string_view() : rule;
        if (!read) reading.refused = true;
    };
    const auto whole = [&](std::string_view setting, WholeNumberRange range, std::uint64_t& into) {
        const auto value = range.read(text_of(form, setting));
        note(setting, value.has_value(), range.rule());
        if (value) into = *value;
    };
    whole("trials", trials_range, reading.request.trials);
    whole("seed", seed_range, reading.request.seed);
    const auto coverage = read_coverage(text_of(form, "coverage"));
    note("coverage", coverage.has_value(), coverage_rule);
    if (coverage) reading.request.coverage = *coverage;
}

// What the page's memory is, for the one check of a request.
constexpr MemoryLimit page_memory{page_memory_bytes, "the page", "'trials'"};

Json verdict(const Reading& reading, std::string_view state, std::string_view problem) {
    return {{"state", state},       {"fields", reading.fields},   {"rows", reading.rows},
            {"settings", reading.settings}, {"warnings", reading.warnings}, {"problem", problem}};
}

Json case_line(const Request& request, const Json& form) {
    Json line = request_line(request);
    line["case"] = text_of(form, "case");
    line["notes"] = text_of(form, "notes");
    return line;
}

// The text of a value the page does not hold as text (a number as a case
// reference): as JSON writes it.
std::string as_text(const Json& json, std::string_view key) {
    const auto found = json.find(key);
    if (found == json.end()) return {};
    return found->is_string() ? found->get<std::string>() : found->dump();
}

// A saved value as a row: its numbers without their unit when they all
// carry the same one (or none), which the row's unit then names.
Json row_of(std::string_view text, formulas::Unit unit) {
    const ValueParts parts = std::get<ValueParts>(value_parts(text));
    std::set<std::string_view> units;
    std::vector<std::string_view> bare;
    for (const std::string_view number : parts.numbers) {
        const NumberText split = number_and_unit(number);
        units.insert(split.unit);
        bare.push_back(split.number);
    }
    const auto choices = unit_choices(unit);
    const std::string_view own = choices.empty() ? std::string_view() : choices.front().name;
    const bool one_unit = units.size() == 1 && !units.begin()->empty();
    Json numbers = Json::array();
    for (std::size_t i = 0; i < parts.numbers.size(); ++i) numbers.push_back(one_unit ? bare[i] : trimmed(parts.numbers[i]));
    return {{"kind", spread_name(parts.spread)}, {"unit", one_unit ? *units.begin() : own}, {"numbers", numbers}};
}

std::string lowercase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

Json form_of(const Request& request, const Case& prepared, const Json& line) {
    const CommandCalculation& command = *prepared.steps.front().command;
    Json inputs = Json::object();
    for (const auto& [name, text] : request.steps.front().inputs) {
        if (command.choice && name == *command.choice) {
            inputs[name] = {{"kind", "choice"}, {"value", lowercase(text)}};
            continue;
        }
        inputs[name] = row_of(text, find_input(command, name)->facts->unit);
    }
    return {{"calculation", request.steps.front().calculation},
            {"inputs", inputs},
            {"trials", std::to_string(request.trials)},
            {"seed", std::to_string(request.seed)},
            {"coverage", Json(request.coverage).dump()},
            {"case", as_text(line, "case")},
            {"notes", as_text(line, "notes")}};
}

Json refusal(std::string_view why) { return {{"error", why}}; }

}  // namespace

Json form_catalogue() {
    Json calculations = Json::array();
    for (const CommandCalculation& command : formulas::command_calculations()) calculations.push_back(catalogue_entry(command));
    return {{"calculations", calculations}};
}

Json checked_form(const Json& form) {
    Reading reading;
    const CommandCalculation* command = formulas::command_calculation(text_of(form, "calculation"));
    if (command == nullptr) return verdict(reading, "error", "unknown calculation");
    reading.request.steps.front().calculation = command->name;
    if (form.contains("inputs") && form["inputs"].is_object())
        for (const auto& [name, row] : form["inputs"].items()) read_row(*command, name, row, reading);
    read_settings(form, reading);
    if (reading.refused) return verdict(reading, "error", "");
    if (reading.incomplete) return verdict(reading, "editing", "");
    auto ready = ready_for_methods(reading.request, page_memory);
    if (auto* refusal = std::get_if<Refusal>(&ready)) {
        // The memory is the trials' to answer for.
        if (refusal->place == "trials") {
            reading.settings["trials"] = refusal->why;
            return verdict(reading, "error", "");
        }
        return verdict(reading, "error", calc_message(*refusal));
    }
    if (auto* failure = std::get_if<StepFailure>(&ready)) return verdict(reading, "error", failure->message);
    const Ready& found = std::get<Ready>(ready);
    Json checked = verdict(reading, "ready", "");
    checked["request"] = request_line(reading.request).dump();
    checked["line"] = case_line(reading.request, form).dump();
    checked["uncertain"] = found.prepared.uncertain();
    checked["shown"] = shown_json(Analysis{found.prepared, found.points, {}, {}, {}, {}}, 0, ValueNames::calculation);
    if (!found.prepared.uncertain()) checked["result"] = analysis_json(analysis_before_monte_carlo(found)).dump();
    return checked;
}

Json opened_case(std::string_view file) {
    std::string_view line = file;
    if (line.ends_with('\n')) line.remove_suffix(1);
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) return refusal("the file is empty");
    if (line.find('\n') != std::string_view::npos) return refusal("the file holds more than one line");
    auto request = request_of_line(line, Request{});
    if (auto* problem = std::get_if<std::string>(&request)) return refusal(*problem);
    const Request& given = std::get<Request>(request);
    if (given.given == Given::whole_case)
        return refusal("a case is worked out by korvanex case; the worksheet opens a single calculation");
    // The form has no place for them yet: refused rather than dropped.
    if (given.adaptive || given.digits != default_digits)
        return refusal("\"trials\": \"auto\" and \"digits\" are not run on this page yet; korvanex calc --batch runs the line");
    auto ready = ready_for_methods(given, std::nullopt);
    if (auto* refused = std::get_if<Refusal>(&ready)) return refusal(calc_message(*refused));
    if (auto* failure = std::get_if<StepFailure>(&ready)) return refusal(failure->message);
    return {{"form", form_of(given, std::get<Ready>(ready).prepared, Json::parse(line))}};
}

}  // namespace korvanex::uncertainty
