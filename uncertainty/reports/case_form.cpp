#include "uncertainty/reports/case_form.h"

#include <algorithm>
#include <set>

#include "console/joined.h"
#include "uncertainty/reports/report_text.h"
#include "uncertainty/request/case_file.h"
#include "uncertainty/request/plausibility.h"
#include "uncertainty/request/request_line.h"
#include "uncertainty/request/settings.h"

namespace korvanex::uncertainty {

// The larger objects are built key by key: an initializer list copies every
// value it holds, which costs the page's module a good deal more code.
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

// A few names, looked up in place: a calculation has a handful of inputs
// and results, which need no tree of their own.
using Names = std::vector<std::string_view>;

bool contains(const Names& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Whether the name was not there yet, which it now is.
bool added(Names& names, std::string_view name) {
    if (contains(names, name)) return false;
    names.push_back(name);
    return true;
}

Names names_of(const Calculation& calculation) {
    Names names;
    for (const InputFacts& input : calculation.inputs()) names.push_back(input.name);
    return names;
}

// The inputs of `a` that `b` does not take, in a's order.
std::vector<std::string_view> minus(const Calculation& a, const Calculation& b) {
    const auto in_b = names_of(b);
    std::vector<std::string_view> rest;
    for (const InputFacts& input : a.inputs())
        if (!contains(in_b, input.name)) rest.push_back(input.name);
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
                       [name](const CalculationVariant& variant) { return contains(names_of(*variant.calculation), name); });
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
    Names listed;
    for (const CalculationVariant& variant : command.variants)
        for (const InputFacts& input : variant.calculation->inputs())
            if (added(listed, input.name)) inputs.push_back(input_entry(command, input.name));
    Json chains = Json::array();
    for (const Chain& chain : chains_of(command)) chains.push_back({{"input", chain.input}, {"from", chain.from}});
    Json choice = nullptr;
    if (command.choice)
        choice = {{"name", *command.choice},
                  {"meaning", choice_question},
                  {"default", command.choice_default ? "yes" : "no"}};
    Json results = Json::array();
    Names named;
    for (const CalculationVariant& variant : command.variants)
        for (const formulas::StepFacts& step : variant.calculation->steps())
            if (!step.name.empty() && added(named, step.name))
                results.push_back({{"name", step.name}, {"unit", formulas::facts(step.formula->result().unit).symbol}});
    return {{"calculation", command.name}, {"items", command.items}, {"inputs", inputs},
            {"chains", chains},           {"choice", choice},       {"results", results}};
}

// The text of a field, or of anything the page sent that is not one: empty.
std::string text_of(const Json& json, std::string_view key) {
    const auto found = json.find(key);
    return found != json.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A list the page sent, or none.
const Json& list_of(const Json& json, std::string_view key) {
    static const Json none = Json::array();
    const auto found = json.find(key);
    return found != json.end() && found->is_array() ? *found : none;
}

std::optional<Spread> spread_named(std::string_view name) {
    for (const Spread spread : {Spread::fixed, Spread::range, Spread::uniform, Spread::normal, Spread::triangular})
        if (spread_name(spread) == name) return spread;
    return std::nullopt;
}

// A number of a row as the request gives it: with the row's unit (none when
// `unit` is empty) unless it has one of its own. A word typed after the
// number ("100FT") stays alone, so that the refusal names it as typed.
std::string with_row_unit(std::string_view number, std::string_view unit) {
    const std::string text(trimmed(number));
    if (unit.empty() || !number_and_unit(text).unit.empty()) return text;
    const char last = text.empty() ? ' ' : text.back();
    const bool ends_in_a_word = ((last >= 'a' && last <= 'z') || (last >= 'A' && last <= 'Z')) &&
                                std::holds_alternative<std::string>(read_number(text, formulas::Unit::none));
    return ends_in_a_word ? text : text + std::string(unit);
}

// An input's number needs no unit where the row's is the input's own.
std::string number_in_unit(std::string_view number, std::string_view unit, formulas::Unit own) {
    const auto choices = unit_choices(own);
    return with_row_unit(number, choices.empty() || unit == choices.front().name ? std::string_view() : unit);
}

// A row's numbers in the request's terms, with each one's verdict: "" read,
// "missing" empty, or why it is refused.
struct RowNumbers {
    std::vector<std::string> texts;
    Json verdicts = Json::array();
    bool all_empty = true;
    bool complete = true;
    bool refused = false;
};

// `read(typed)` gives the number's text in the request and its problem, if any.
template <class Reader>
RowNumbers read_numbers(const Json& row, Spread spread, Reader read) {
    const Json& given = list_of(row, "numbers");
    RowNumbers numbers;
    for (std::size_t i = 0; i < number_count(spread); ++i) {
        const std::string typed = i < given.size() && given[i].is_string() ? given[i].get<std::string>() : "";
        auto [text, problem] = read(typed);
        numbers.texts.push_back(std::move(text));
        if (trimmed(typed).empty()) {
            numbers.verdicts.push_back(missing);
            numbers.complete = false;
            continue;
        }
        numbers.all_empty = false;
        numbers.verdicts.push_back(problem ? *problem : "");
        if (problem) numbers.complete = false;
        if (problem) numbers.refused = true;
    }
    return numbers;
}

template <class Read>
std::optional<std::string> problem_of(const Read& read) {
    if (const auto* problem = std::get_if<std::string>(&read)) return *problem;
    return std::nullopt;
}

// What reading a part of the form found: its verdicts, whether it is whole
// and read, and what the case takes of it.
struct Part {
    Json verdict = Json::object();
    bool complete = true;
    bool refused = false;
};

struct MeasurementPart : Part {
    MeasurementRequest measurement;
};

MeasurementPart read_measurement(const Json& row) {
    MeasurementPart part;
    part.verdict["name"] = "";
    part.verdict["numbers"] = Json::array();
    part.verdict["row"] = "";
    part.verdict["warnings"] = Json::array();
    part.measurement = {text_of(row, "name"), "", text_of(row, "source")};
    if (part.measurement.name.empty()) {
        part.verdict["name"] = missing;
        part.complete = false;
    }
    const auto spread = spread_named(text_of(row, "kind"));
    if (!spread) {
        part.verdict["row"] = "no such kind of value";
        part.refused = true;
        return part;
    }
    const std::string unit = text_of(row, "unit");
    const RowNumbers numbers = read_numbers(row, *spread, [&unit](std::string_view typed) {
        std::string text = with_row_unit(typed, unit);
        auto problem = problem_of(read_written_number(text));
        return std::pair{std::move(text), std::move(problem)};
    });
    part.verdict["numbers"] = numbers.verdicts;
    part.refused |= numbers.refused;
    part.complete &= numbers.complete;
    if (!numbers.complete) return part;
    part.measurement.value = value_text(*spread, numbers.texts);
    if (auto problem = problem_of(read_written_value(part.measurement.value))) {
        part.verdict["row"] = *problem;
        part.refused = true;
    }
    return part;
}

struct CorrelationPart : Part {
    CorrelationRequest correlation;
};

// As the case file's reader words a coefficient that is no number.
constexpr std::string_view not_a_coefficient = "must be a number";

CorrelationPart read_correlation(const Json& row) {
    CorrelationPart part;
    part.verdict = {{"between", ""}, {"r", ""}};
    const Json& between = list_of(row, "between");
    const auto name = [&between](std::size_t i) {
        return i < between.size() && between[i].is_string() ? between[i].get<std::string>() : std::string();
    };
    part.correlation = {name(0), name(1), 0};
    if (part.correlation.first.empty() || part.correlation.second.empty()) {
        part.verdict["between"] = missing;
        part.complete = false;
    }
    const std::string r = text_of(row, "r");
    if (trimmed(r).empty()) {
        part.verdict["r"] = missing;
        part.complete = false;
    } else if (const auto coefficient = read_decimal(r)) {
        part.correlation.coefficient = *coefficient;
    } else {
        part.verdict["r"] = not_a_coefficient;
        part.refused = true;
    }
    return part;
}

struct StepPart : Part {
    StepRequest step;
};

// The names of the measurements the case cannot take yet: a reference to
// one of them waits for it.
using Waiting = std::set<std::string>;

void read_row(const CommandCalculation& command, const std::string& name, const Json& row, const Waiting& waiting,
              StepPart& part) {
    Json& fields = part.verdict["fields"];
    Json& rows = part.verdict["rows"];
    if (command.choice && name == *command.choice) {
        part.step.inputs.emplace_back(name, text_of(row, "value"));
        return;
    }
    const std::string kind = text_of(row, "kind");
    if (kind == "from") {
        const std::string from = text_of(row, "from");
        if (from.empty() || (from.starts_with('@') && waiting.contains(from.substr(1)))) {
            part.complete = false;
            return;
        }
        part.step.inputs.emplace_back(name, from);
        return;
    }
    const auto found = find_input(command, name);
    const auto spread = spread_named(kind);
    if (!found || !spread) {
        rows[name] = joined({"no input of ", command.name});
        part.refused = true;
        return;
    }
    const std::string unit = text_of(row, "unit");
    const formulas::Unit own = found->facts->unit;
    const RowNumbers numbers = read_numbers(row, *spread, [&](std::string_view typed) {
        std::string text = number_in_unit(typed, unit, own);
        auto problem = problem_of(read_number(text, own));
        return std::pair{std::move(text), std::move(problem)};
    });
    if (numbers.all_empty && is_optional(command, name)) {
        fields[name] = Json(numbers.texts.size(), "");
        return;
    }
    fields[name] = numbers.verdicts;
    part.refused |= numbers.refused;
    if (!numbers.complete) {
        part.complete = false;
        return;
    }
    const std::string value = value_text(*spread, numbers.texts);
    const ReadValue read = read_input_value(value, own);
    if (auto problem = problem_of(read)) {
        rows[name] = *problem;
        part.refused = true;
        return;
    }
    // What the plausibility rules doubt stands beside the row at once.
    if (auto warnings = plausibility_warnings(own, std::get<InputValue>(read), value); !warnings.empty())
        part.verdict["warnings"][name] = std::move(warnings);
    part.step.inputs.emplace_back(name, value);
}

StepPart read_step(const Json& given, const Waiting& waiting) {
    StepPart part;
    part.verdict["name"] = "";
    for (const std::string_view key : {"fields", "rows", "warnings"}) part.verdict[key] = Json::object();
    part.verdict["problem"] = "";
    part.step = {text_of(given, "name"), text_of(given, "calculation"), {}};
    const CommandCalculation* command = formulas::command_calculation(part.step.calculation);
    if (command == nullptr) {
        part.verdict["problem"] = unknown_calculation(part.step.calculation);
        part.refused = true;
        return part;
    }
    if (const auto inputs = given.find("inputs"); inputs != given.end() && inputs->is_object())
        for (const auto& [name, row] : inputs->items()) read_row(*command, name, row, waiting, part);
    return part;
}

// The form read: the verdict of every part, and the request of the parts
// that are whole and read, for the case's own check.
struct Reading {
    std::vector<MeasurementPart> measurements;
    std::vector<CorrelationPart> correlations;
    std::vector<StepPart> steps;
    Json settings = Json::object();
    bool settings_refused = false;
    Json matrix = nullptr;  // the correlations' verdict as a whole, once checked
    std::string problem;
    Request request;
    // The parts of the form that the request holds, by their place in it.
    std::vector<std::size_t> measurement_at;
    std::vector<std::size_t> correlation_at;

    template <class Parts>
    static bool all(const Parts& parts, bool Part::*flag) {
        return std::all_of(parts.begin(), parts.end(), [flag](const Part& part) { return part.*flag; });
    }
    template <class Parts>
    static bool any(const Parts& parts, bool Part::*flag) {
        return std::any_of(parts.begin(), parts.end(), [flag](const Part& part) { return part.*flag; });
    }
    bool refused() const {
        return settings_refused || any(measurements, &Part::refused) || any(correlations, &Part::refused) ||
               any(steps, &Part::refused);
    }
    bool complete() const {
        return all(measurements, &Part::complete) && all(correlations, &Part::complete) && all(steps, &Part::complete);
    }
};

// The settings as the command line reads the same texts, blanks included.
void read_settings(const Json& form, Reading& reading) {
    const auto note = [&reading](std::string_view setting, bool read, std::string_view rule) {
        reading.settings[setting] = read ? std::string_view() : rule;
        if (!read) reading.settings_refused = true;
    };
    const auto whole = [&](std::string_view setting, WholeNumberRange range, std::uint64_t& into) {
        const auto value = range.read(text_of(form, setting));
        note(setting, value.has_value(), range.rule());
        if (value) into = *value;
    };
    const auto trials = read_trials(text_of(form, "trials"));
    note("trials", trials.has_value(), trials_rule());
    if (trials) {
        reading.request.adaptive = trials->adaptive;
        reading.request.trials = trials->trials;
    }
    std::uint64_t digits = default_digits;
    whole("digits", digits_range, digits);
    reading.request.digits = static_cast<int>(digits);
    whole("seed", seed_range, reading.request.seed);
    const auto coverage = read_coverage(text_of(form, "coverage"));
    note("coverage", coverage.has_value(), coverage_rule);
    if (coverage) reading.request.coverage = *coverage;
}

// Every part read, and the request made of those whole and read: the
// measurements and correlations, and the steps up to the first that is not,
// since a step takes the results of earlier ones only.
Reading read_form(const Json& form) {
    Reading reading;
    read_settings(form, reading);
    Waiting waiting;
    for (const Json& row : list_of(form, "measurements")) {
        reading.measurements.push_back(read_measurement(row));
        const MeasurementPart& part = reading.measurements.back();
        if (part.complete && !part.refused) {
            reading.measurement_at.push_back(reading.measurements.size() - 1);
            reading.request.measurements.push_back(part.measurement);
        } else {
            waiting.insert(part.measurement.name);
        }
    }
    for (const Json& row : list_of(form, "correlations")) {
        reading.correlations.push_back(read_correlation(row));
        CorrelationPart& part = reading.correlations.back();
        if (part.complete && (waiting.contains(part.correlation.first) || waiting.contains(part.correlation.second)))
            part.complete = false;
        if (part.complete && !part.refused) {
            reading.correlation_at.push_back(reading.correlations.size() - 1);
            reading.request.correlations.push_back(part.correlation);
        }
    }
    const Json& steps = list_of(form, "steps");
    const bool whole_case = steps.size() != 1 || !reading.measurements.empty() || !reading.correlations.empty();
    if (!whole_case) reading.request.given = Given::calculation;
    bool in_order = true;
    for (const Json& given : steps) {
        reading.steps.push_back(read_step(given, waiting));
        StepPart& part = reading.steps.back();
        // A single calculation's step takes the name `korvanex calc` gives it.
        if (!whole_case) part.step.name = calculation_step;
        if (part.step.name.empty()) {
            part.verdict["name"] = missing;
            part.complete = false;
        }
        in_order &= part.complete && !part.refused;
        if (in_order) reading.request.steps.push_back(part.step);
    }
    return reading;
}

// The index in "NAME[INDEX]...", and what follows it.
std::optional<std::pair<std::size_t, std::string_view>> indexed(std::string_view place, std::string_view name) {
    if (!place.starts_with(name) || place.size() <= name.size() || place[name.size()] != '[') return std::nullopt;
    const std::size_t close = place.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    const auto index = whole_number(place.substr(name.size() + 1, close - name.size() - 1));
    if (!index) return std::nullopt;
    return std::pair{static_cast<std::size_t>(*index), place.substr(close + 1)};
}

std::string message_of(const Refusal& refusal, Given given) {
    return given == Given::calculation ? calc_message(refusal) : case_message(refusal);
}

// The case's refusal beside the field it names; one of no field above the
// results.
void place_refusal(const Refusal& refusal, Reading& reading) {
    const std::string_view place = refusal.place;
    const Request& request = reading.request;
    constexpr std::string_view measurements = "measurements.";
    if (place.starts_with(measurements)) {
        const std::string_view rest = place.substr(measurements.size());
        // A name given twice is refused where it comes again.
        for (std::size_t m = request.measurements.size(); m-- > 0;) {
            const std::string name = place_name(request.measurements[m].name);
            Json& verdict = reading.measurements[reading.measurement_at[m]].verdict;
            if (rest == name) verdict["name"] = refusal.why;
            else if (rest.starts_with(name + ".")) verdict["row"] = refusal.why;
            else continue;
            return;
        }
    }
    if (place == "correlations") {
        reading.matrix = refusal.why;
        return;
    }
    if (const auto found = indexed(place, "correlations"); found && found->first < reading.correlation_at.size()) {
        Json& verdict = reading.correlations[reading.correlation_at[found->first]].verdict;
        verdict[found->second == ".r" ? "r" : "between"] = refusal.why;
        return;
    }
    if (const auto found = indexed(place, "steps"); found && found->first < reading.steps.size()) {
        Json& verdict = reading.steps[found->first].verdict;
        constexpr std::string_view inputs = ".inputs.";
        if (found->second == ".name") {
            verdict["name"] = refusal.why;
            return;
        }
        if (found->second.starts_with(inputs)) {
            verdict["rows"][std::string(found->second.substr(inputs.size()))] = refusal.why;
            return;
        }
        // The whole step's: beside it, and above the results.
        verdict["problem"] = refusal.why;
    } else if (place == "trials") {
        reading.settings["trials"] = refusal.why;
        return;
    }
    reading.problem = message_of(refusal, request.given);
}

// The warnings of the whole case about its measurements beside them: one no
// step uses, one the plausibility rules doubt in the unit of what it feeds.
// (A step's own values are warned of as they are read.)
void place_warnings(const Case& prepared, Reading& reading) {
    for (const Warning& warning : prepared.warnings)
        if (warning.value < reading.measurement_at.size())
            reading.measurements[reading.measurement_at[warning.value]].verdict["warnings"].push_back(warning.text);
}

Json verdict(const Reading& reading, std::string_view state) {
    const auto verdicts = [](const auto& parts) {
        Json list = Json::array();
        for (const Part& part : parts) list.push_back(part.verdict);
        return list;
    };
    Json json = Json::object();
    json["state"] = state;
    json["measurements"] = verdicts(reading.measurements);
    json["correlations"] = verdicts(reading.correlations);
    json["matrix"] = reading.matrix;
    json["steps"] = verdicts(reading.steps);
    json["settings"] = reading.settings;
    json["problem"] = reading.problem;
    return json;
}

// Whether the check went past the correlations: they hold together.
bool past_the_correlations(const Refusal& refusal) {
    return refusal.place.starts_with("steps") || refusal.place == "trials";
}

// The request as the page saves it and its workers take it: a case's file,
// or a single calculation's batch line, with the case reference and notes
// that are given only when it is saved.
Json request_text(Request request, const Json& form, bool saved) {
    if (saved) {
        request.reference = text_of(form, "case");
        request.notes = text_of(form, "notes");
    }
    if (request.given == Given::whole_case) return case_file_json(request);
    Json line = request_line(request);
    if (saved) {
        line["case"] = request.reference;
        line["notes"] = request.notes;
    }
    return line;
}

Json ready_answer(Reading& reading, const Json& form, const Ready& found) {
    const Case& prepared = found.prepared;
    const Given given = reading.request.given;
    if (!prepared.correlations.empty()) reading.matrix = "";
    Json checked = verdict(reading, "ready");
    checked["given"] = given == Given::calculation ? "calculation" : "case";
    checked["request"] = request_text(reading.request, form, false).dump();
    checked["line"] = request_text(reading.request, form, true).dump();
    checked["uncertain"] = prepared.uncertain();
    checked["adaptive"] = prepared.adaptive;
    const Analysis points{prepared, found.points, {}, {}, {}, {}};
    const ValueNames naming = given == Given::calculation ? ValueNames::calculation : ValueNames::case_values;
    Json shown = Json::array();
    for (std::size_t s = 0; s < prepared.steps.size(); ++s) shown.push_back(shown_json(points, s, naming));
    checked["shown"] = shown;
    // The measurements in words, for the print.
    Json described = Json::array();
    for (const CaseValue& value : prepared.values) {
        if (!value.measurement) continue;
        Json used_by = Json::array();
        for (const std::size_t s : value.used_by) used_by.push_back(prepared.steps[s].name);
        Json measurement = Json::object();
        measurement["name"] = value.name;
        measurement["text"] = value_text(value);
        measurement["source"] = value.source;
        measurement["used_by"] = std::move(used_by);
        described.push_back(std::move(measurement));
    }
    checked["measurements_shown"] = described;
    if (!prepared.uncertain()) {
        const Analysis analysis = analysis_before_monte_carlo(found);
        checked["result"] = (given == Given::calculation ? analysis_json(analysis) : case_json(analysis)).dump();
    }
    return checked;
}

// A saved value as a row: its numbers without their unit when they all
// carry the same one (or none), which the row's unit then names, else
// `plain`, the unit a number without one is in.
Json row_of(std::string_view text, std::string_view plain) {
    const ValueParts parts = std::get<ValueParts>(value_parts(text));
    Names units;
    std::vector<std::string_view> bare;
    for (const std::string_view number : parts.numbers) {
        const NumberText split = number_and_unit(number);
        added(units, split.unit);
        bare.push_back(split.number);
    }
    const bool one_unit = units.size() == 1 && !units.begin()->empty();
    Json numbers = Json::array();
    for (std::size_t i = 0; i < parts.numbers.size(); ++i) numbers.push_back(one_unit ? bare[i] : trimmed(parts.numbers[i]));
    Json row = Json::object();
    row["kind"] = spread_name(parts.spread);
    row["unit"] = one_unit ? *units.begin() : plain;
    row["numbers"] = std::move(numbers);
    return row;
}

std::string_view own_unit_name(formulas::Unit unit) {
    const auto choices = unit_choices(unit);
    return choices.empty() ? std::string_view() : choices.front().name;
}

std::string lowercase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The text of a value the page does not hold as text (a number as a case
// reference): as JSON writes it.
std::string as_text(const Json& json, std::string_view key) {
    const auto found = json.find(key);
    if (found == json.end()) return {};
    return found->is_string() ? found->get<std::string>() : found->dump();
}

bool is_value(std::string_view text) { return std::holds_alternative<ValueParts>(value_parts(text)); }

// The form of a saved request, or none where the form cannot hold a part
// of it: a reference to nothing (or to a later step, or a step itself), a
// value that is no value's shape, an input the calculation does not take,
// alternatives given together, a yes/no that is neither.
std::optional<Json> form_of(const Request& request, const Json& saved) {
    const auto is_measurement = [&request](std::string_view name) {
        return std::any_of(request.measurements.begin(), request.measurements.end(),
                           [name](const MeasurementRequest& measurement) { return measurement.name == name; });
    };
    Json measurements = Json::array();
    for (const MeasurementRequest& measurement : request.measurements) {
        if (!is_value(measurement.value)) return std::nullopt;
        Json row = row_of(measurement.value, "");
        row["name"] = measurement.name;
        row["source"] = measurement.source;
        measurements.push_back(std::move(row));
    }
    Json correlations = Json::array();
    for (const CorrelationRequest& pair : request.correlations) {
        if (!is_measurement(pair.first) || !is_measurement(pair.second)) return std::nullopt;
        correlations.push_back({{"between", {pair.first, pair.second}}, {"r", Json(pair.coefficient).dump()}});
    }
    Json steps = Json::array();
    for (std::size_t s = 0; s < request.steps.size(); ++s) {
        const StepRequest& step = request.steps[s];
        const CommandCalculation* command = formulas::command_calculation(step.calculation);
        if (command == nullptr) return std::nullopt;
        const auto given = [&step](std::string_view name) {
            return std::any_of(step.inputs.begin(), step.inputs.end(), [name](const auto& input) { return input.first == name; });
        };
        for (const Chain& chain : chains_of(*command))
            if (given(chain.input) && std::any_of(chain.from.begin(), chain.from.end(), given)) return std::nullopt;
        const auto earlier_step = [&request, s](std::string_view name) {
            return std::any_of(request.steps.begin(), request.steps.begin() + static_cast<std::ptrdiff_t>(s),
                               [name](const StepRequest& before) { return before.name == name; });
        };
        Json inputs = Json::object();
        for (const auto& [name, text] : step.inputs) {
            if (command->choice && name == *command->choice) {
                const std::string answer = lowercase(text);
                if (answer != "yes" && answer != "no") return std::nullopt;
                inputs[name] = {{"kind", "choice"}, {"value", answer}};
                continue;
            }
            const auto found = find_input(*command, name);
            if (!found) return std::nullopt;
            if (text.starts_with('@')) {
                const std::string_view reference = std::string_view(text).substr(1);
                const std::size_t dot = reference.find('.');
                if (dot == std::string_view::npos ? !is_measurement(reference) : !earlier_step(reference.substr(0, dot)))
                    return std::nullopt;
                inputs[name] = {{"kind", "from"}, {"from", text}};
                continue;
            }
            if (!is_value(text)) return std::nullopt;
            inputs[name] = row_of(text, own_unit_name(found->facts->unit));
        }
            Json form_step = Json::object();
        form_step["name"] = request.given == Given::calculation ? std::string() : step.name;
        form_step["calculation"] = step.calculation;
        form_step["inputs"] = std::move(inputs);
        steps.push_back(std::move(form_step));
    }
    Json form = Json::object();
    form["measurements"] = std::move(measurements);
    form["correlations"] = std::move(correlations);
    form["steps"] = std::move(steps);
    form["trials"] = request.adaptive ? std::string(adaptive_trials) : std::to_string(request.trials);
    form["digits"] = std::to_string(request.digits);
    form["seed"] = std::to_string(request.seed);
    form["coverage"] = Json(request.coverage).dump();
    form["case"] = as_text(saved, "case");
    form["notes"] = as_text(saved, "notes");
    return form;
}

Json refusal(std::string_view why) { return {{"error", why}}; }

bool has_more_lines(std::string_view file) {
    if (file.ends_with('\n')) file.remove_suffix(1);
    return file.find('\n') != std::string_view::npos;
}

}  // namespace

Json form_catalogue() {
    Json calculations = Json::array();
    for (const CommandCalculation& command : formulas::command_calculations()) calculations.push_back(catalogue_entry(command));
    // A measurement is in any unit, or in none.
    Json units = Json::array();
    for (const formulas::Unit measure : {formulas::Unit::feet, formulas::Unit::mph, formulas::Unit::pounds})
        for (const UnitChoice& choice : unit_choices(measure)) units.push_back({{"name", choice.name}, {"shown", choice.shown}});
    return {{"calculations", calculations}, {"units", units}};
}

Json checked_form(const Json& form) {
    Reading reading = read_form(form);
    if (reading.refused() || !reading.complete() || reading.request.steps.size() != reading.steps.size()) {
        // The parts whole so far are checked as the case will be.
        auto checked = prepare(reading.request);
        const auto* refused = std::get_if<Refusal>(&checked);
        // Until a step is whole, the case has none: that is no refusal.
        const bool stepless = refused != nullptr && reading.request.steps.empty() && refused->place == "steps";
        if (refused != nullptr && !stepless) place_refusal(*refused, reading);
        if ((refused == nullptr || past_the_correlations(*refused)) && !reading.request.correlations.empty()) {
            if (reading.request.correlations.size() == reading.correlations.size()) reading.matrix = "";
        }
        const bool error = reading.refused() || (refused != nullptr && !stepless);
        return verdict(reading, error ? "error" : "editing");
    }
    auto checked = prepare(reading.request);
    if (auto* refused = std::get_if<Refusal>(&checked)) {
        place_refusal(*refused, reading);
        if (past_the_correlations(*refused) && !reading.correlations.empty()) reading.matrix = "";
        return verdict(reading, "error");
    }
    place_warnings(std::get<Case>(checked), reading);
    auto ready = ready_for_methods(std::get<Case>(std::move(checked)), page_memory);
    if (auto* refused = std::get_if<Refusal>(&ready)) {
        place_refusal(*refused, reading);
        if (!reading.correlations.empty()) reading.matrix = "";
        return verdict(reading, "error");
    }
    if (auto* failure = std::get_if<StepFailure>(&ready)) {
        reading.steps[failure->step].verdict["problem"] = failure->message;
        reading.problem = reading.request.given == Given::calculation ? failure->message : case_message(*failure);
        if (!reading.correlations.empty()) reading.matrix = "";
        return verdict(reading, "error");
    }
    return ready_answer(reading, form, std::get<Ready>(ready));
}

Json opened_case(std::string_view file) {
    if (file.find_first_not_of(" \t\r\n") == std::string_view::npos) return refusal("the file is empty");
    auto read = request_of_line(file, Request{});
    if (auto* problem = std::get_if<std::string>(&read)) {
        // The lines of a batch: the first alone is JSON.
        if (has_more_lines(file) && std::holds_alternative<Json>(read_json(file.substr(0, file.find('\n')))))
            return refusal("the file holds more than one line");
        return refusal(*problem);
    }
    const Request& request = std::get<Request>(read);
    // A single calculation is a line of a batch.
    if (request.given == Given::calculation && has_more_lines(file)) return refusal("the file holds more than one line");
    const Json saved = std::get<Json>(read_json(file));
    auto form = form_of(request, saved);
    if (form) return {{"form", *form}};
    // What the form cannot hold, the case's check refuses first or after
    // something else: its first refusal is the command's own error.
    auto checked = prepare(request);
    if (auto* refused = std::get_if<Refusal>(&checked)) return refusal(message_of(*refused, request.given));
    return refusal("the worksheet cannot show this case");
}

}  // namespace korvanex::uncertainty
