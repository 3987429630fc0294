/*
 * Turns a finished analysis into JSON objects, for one calculation with analysis_json and for a
 * whole case with case_json. Both build on the same pieces: results_json gathers a step's point,
 * range, budget, swings and Monte Carlo figures, and steps_json writes its formulas. The Naming
 * argument passed down decides whether values are keyed by input or by case name. Per-result lists
 * in the analysis share one index, the result's place in the chain, and values are referred to by
 * their place in the case. calculations_json stands apart and describes the available calculations
 * without an analysis.
 */
#include "uncertainty/reports/report_json.h"

#include <algorithm>
#include <cmath>

#include "console/joined.h"
#include "numbers/display.h"
#include "uncertainty/reports/conclusion.h"

namespace korvanex::uncertainty {

namespace {

using formulas::Calculation;
using formulas::StepFacts;

// A Real as its exact value; zero without a sign.
Json number(Real value) { return is_zero(value) ? 0.0 : value.to_double(); }
// JSON has no infinity or NaN, so these become null. Comparing with 0 also catches -0.0, which is
// then written as plain zero.
Json number(double value) {
    if (!std::isfinite(value)) return nullptr;
    return value == 0 ? 0.0 : value;
}
// Null where there is none.
Json number(const std::optional<Real>& value) { return value ? number(*value) : Json(nullptr); }

std::string_view symbol_of(formulas::Unit unit) { return formulas::facts(unit).symbol; }

// The keys depend on the distribution: mean and sd come with a normal one, mode with a triangular
// one, and low and high with an uncertain value. A reader must look at "kind" before expecting
// them.
Json input_json(std::string_view unit, const InputValue& input) {
    Json json = Json::object();
    json["unit"] = unit;
    json["kind"] = spread_name(input.spread);
    json["nominal"] = number(input.nominal);
    if (input.spread == Spread::normal) {
        json["mean"] = number(input.mean);
        json["sd"] = number(input.sd);
    }
    if (input.spread == Spread::triangular) json["mode"] = number(input.mode);
    if (input.is_uncertain()) {
        json["low"] = number(input.low);
        json["high"] = number(input.high);
    }
    return json;
}

// How the values of a case are named: by the calculation's input for a
// calculation of its own, otherwise a measurement by its name and a step's
// own value as STEP.INPUT.
enum class Naming : bool { calculation, case_values };

std::string name_of(const CaseValue& value, Naming naming) {
    return naming == Naming::calculation && !value.measurement ? std::string(value.input) : value.name;
}

// The names of the values a result depends on, in order.
std::vector<std::string> names_for(const Analysis& analysis, std::size_t result, Naming naming) {
    // The order of the link's values matters: range_json and gum_json pair these names by position
    // with the range's places and the budget's lines. Sorting or filtering the names here would
    // attach figures to the wrong inputs.
    const Chain& chain = analysis.prepared.chain;
    std::vector<std::string> names;
    for (const std::size_t value : chain.links()[chain.results()[result].link].values)
        names.push_back(name_of(analysis.prepared.values[value], naming));
    return names;
}

// `names` must be at least as long as `values`, with the same order, since the loop runs over the
// values and indexes both.
Json inputs_at(const std::vector<std::string>& names, const std::vector<Real>& values) {
    Json at = Json::object();
    for (std::size_t i = 0; i < values.size(); ++i) at[names[i]] = number(values[i]);
    return at;
}

// An end that was not found is written as null, together with its place, so those keys are present
// in either case. The limits differ: their keys appear when there is a limit and are otherwise
// left out.
Json range_json(const std::vector<std::string>& names, const ResultRange& range) {
    Json json = Json::object();
    json["low"] = range.low ? number(range.low->value) : Json(nullptr);
    json["high"] = range.high ? number(range.high->value) : Json(nullptr);
    json["low_at"] = range.low ? inputs_at(names, range.low->at) : Json(nullptr);
    json["high_at"] = range.high ? inputs_at(names, range.high->at) : Json(nullptr);
    json["low_settled"] = range.low_settled();
    json["high_settled"] = range.high_settled();
    if (range.low_limit) json["low_limit"] = number(*range.low_limit);
    if (range.high_limit) json["high_limit"] = number(*range.high_limit);
    json["partial"] = range.partial;
    return json;
}

// A result without a budget gives null instead of an empty object. Lines are keyed by name, so the
// names must be distinct or a later line would overwrite an earlier one. The correlations' share
// belongs to no single input and so stands beside the budget.
Json gum_json(const std::vector<std::string>& names, const std::optional<UncertaintyBudget>& budget) {
    if (!budget) return nullptr;
    Json lines = Json::object();
    for (std::size_t i = 0; i < budget->lines.size(); ++i) {
        const BudgetLine& line = budget->lines[i];
        lines[names[i]] = {
            {"u", number(line.standard_uncertainty)}, {"sensitivity", number(line.sensitivity)}, {"share", number(line.share)}};
    }
    Json json = {{"u", number(budget->u)}, {"U", number(budget->expanded)}, {"budget", lines}};
    if (budget->correlation_share) json["correlations"] = {{"share", number(*budget->correlation_share)}};
    return json;
}

// Each value the result depends on, one at a time, widest effect first.
Json tornado_json(const Case& prepared, const std::vector<Swing>& swings, Naming naming) {
    // An array keeps the order of the swings, which carries meaning. A swing's input is an index
    // into the case's values, not into the names of the result's link, so the name is looked up
    // afresh here.
    Json json = Json::array();
    for (const Swing& swing : swings)
        json.push_back({{"input", name_of(prepared.values[swing.input], naming)},
                        {"low", number(swing.low)},
                        {"high", number(swing.high)},
                        {"result_at_low", number(swing.at_low)},
                        {"result_at_high", number(swing.at_high)}});
    return json;
}

// When no statistics exist the figures are null and the histogram is left out, but the coverage
// and the count of failed trials are still written, so a reader can tell a failed run from one not
// made.
Json monte_carlo_json(const MonteCarloResult& result, double coverage) {
    Json json = Json::object();
    const auto& s = result.statistics;
    json["mean"] = s ? number(s->mean) : Json(nullptr);
    json["sd"] = s ? number(s->sd) : Json(nullptr);
    json["coverage"] = coverage;
    json["low"] = s ? number(s->low) : Json(nullptr);
    json["high"] = s ? number(s->high) : Json(nullptr);
    json["shortest_low"] = s ? number(s->shortest_low) : Json(nullptr);
    json["shortest_high"] = s ? number(s->shortest_high) : Json(nullptr);
    json["failed"] = result.failed;
    if (s) {
        json["histogram"] = {{"low", number(s->histogram.low)},
                             {"high", number(s->histogram.high)},
                             {"counts", s->histogram.counts}};
    }
    return json;
}

// What an adaptive run, the validation and the statement add to a result
// whose Monte Carlo has run.
void add_conclusions(Json& json, const Analysis& analysis, std::size_t r) {
    // "adaptive" is added when the run was adaptive, whereas "validation" and "reported" are
    // written as null when there is nothing to give.
    if (analysis.adaptive) {
        const ResultStability& stability = analysis.adaptive->results[r];
        json["adaptive"] = {{"delta", stability.delta ? number(*stability.delta) : Json(nullptr)},
                            {"stable", stability.stable}};
    }
    const std::optional<Validation> validation = validation_of(analysis, r);
    json["validation"] = validation ? Json{{"d_low", number(validation->d_low)},
                                           {"d_high", number(validation->d_high)},
                                           {"delta", number(validation->delta)},
                                           {"validated", validation->validated}}
                                    : Json(nullptr);
    const std::optional<Reported> reported = reported_of(analysis, r);
    if (!reported) {
        json["reported"] = nullptr;
        return;
    }
    const StatedResult& stated = reported->stated;
    // The stated figures are passed on as reported_of gives them, without going through number.
    // The cast writes k as an integer, so a factor with a fraction would lose it here. "U_from"
    // says which method the stated uncertainty came from.
    json["reported"] = {{"value", stated.value},
                        {"U", stated.expanded},
                        {"k", static_cast<int>(coverage_factor)},
                        {"U_from", reported->from_monte_carlo ? "monte_carlo" : "gum"},
                        {"low", stated.low ? Json(*stated.low) : Json(nullptr)},
                        {"high", stated.high ? Json(*stated.high) : Json(nullptr)}};
}

Json adaptive_json(const AdaptiveOutcome& outcome) {
    return {{"trials", outcome.trials},
            {"batches", outcome.batches},
            {"batch_trials", outcome.batch_trials},
            {"digits", outcome.digits}};
}

// As the record writes it: the value a rule replaced, with what was taken.
std::string with_values(const formulas::Worked& worked, const StepFacts& step) {
    Real value = worked[step.quantity];
    std::string note;
    // The worked value is the one after replacement, so the one the formula gave has to be fetched
    // back. If 1.2 was replaced by 1, the formula is written with 1.2 and the note says it was
    // taken as 1. Should a quantity have several replacements, the last one counts.
    for (const formulas::Worked::Replacement& replacement : worked.replacements()) {
        if (replacement.quantity != step.quantity) continue;
        value = replacement.given;
        note = joined({" (taken as ", shown_number(replacement.taken), ")"});
    }
    return joined({step.formula->with_values(worked.symbol_values(step), value, formulas::Formula::ResultUnit::left_off), note});
}

Json steps_json(const formulas::Worked& worked) {
    Json steps = Json::array();
    for (const StepFacts& step : worked.calculation().steps()) {
        steps.push_back({{"formula", step.formula->text()},
                         {"where", step.formula->legend()},
                         {"with_values", with_values(worked, step)}});
    }
    return steps;
}

// The results of a step by name: {"unit", "point", "value"}, and with an
// uncertain value "range", "gum", "tornado" and, once it has run, "monte_carlo".
Json results_json(const Analysis& analysis, std::size_t step, Naming naming) {
    const Case& prepared = analysis.prepared;
    // The swings are worked out for the whole case before the loop and then picked by r, which is
    // a result's index in the chain and not its position within this step. An exact case skips the
    // work, and swings stays empty because it is not read then.
    const auto swings = prepared.uncertain() ? one_at_a_time(prepared) : std::vector<std::vector<Swing>>();
    Json results = Json::object();
    for (const std::size_t r : prepared.results_of(step)) {
        const StepFacts& facts = *prepared.chain.results()[r].step;
        const Real value = analysis.points[step][facts.quantity];
        // "point" is the figure as shown to a reader, and "value" is the number for further
        // calculation.
        Json result = {{"unit", symbol_of(facts.formula->result().unit)}, {"point", shown_number(value)}, {"value", number(value)}};
        if (prepared.uncertain()) {
            const std::vector<std::string> names = names_for(analysis, r, naming);
            result["range"] = range_json(names, analysis.ranges[r]);
            result["gum"] = gum_json(names, analysis.budgets[r]);
            result["tornado"] = tornado_json(prepared, swings[r], naming);
            // The list is empty until Monte Carlo has run, so this test both guards the index and
            // leaves out "monte_carlo" and the conclusions.
            if (r < analysis.monte_carlo.size()) {
                result["monte_carlo"] = monte_carlo_json(analysis.monte_carlo[r], prepared.coverage);
                add_conclusions(result, analysis, r);
            }
        }
        results[std::string(facts.name)] = std::move(result);
    }
    return results;
}

Json measurements_json(const Case& prepared) {
    Json measurements = Json::object();
    for (const CaseValue& value : prepared.values) {
        // A step's own values are skipped here; step_json writes them with the step that holds
        // them.
        if (!value.measurement) continue;
        Json json = input_json(value.unit, value.value);
        json["source"] = value.source;
        Json used_by = Json::array();
        for (const std::size_t step : value.used_by) used_by.push_back(prepared.steps[step].name);
        json["used_by"] = used_by;
        measurements[value.name] = std::move(json);
    }
    return measurements;
}

Json correlations_json(const Case& prepared) {
    Json correlations = Json::array();
    for (const Correlation& pair : prepared.correlations)
        correlations.push_back({{"between", {prepared.values[pair.first].name, prepared.values[pair.second].name}},
                                {"r", pair.coefficient}});
    return correlations;
}

Json step_json(const Analysis& analysis, std::size_t s) {
    const Case& prepared = analysis.prepared;
    const CaseStep& step = prepared.steps[s];
    Json inputs = Json::object();
    // The step's inputs run parallel to the calculation's inputs: position i gives the name in one
    // and the source of the value in the other.
    for (std::size_t i = 0; i < step.inputs.size(); ++i) {
        const CaseStep::Input& input = step.inputs[i];
        const std::string name(step.calculation->inputs()[i].name);
        // An input with a value of its own is written in full, and another one just names where it
        // comes from. The test is for presence, so index 0 counts as a value.
        if (input.own) inputs[name] = input_json(prepared.values[*input.own].unit, prepared.values[*input.own].value);
        else inputs[name] = {{"from", input.from}};
    }
    Json json = Json::object();
    json["name"] = step.name;
    json["calculation"] = step.command->name;
    json["inputs"] = std::move(inputs);
    json["results"] = results_json(analysis, s, Naming::case_values);
    json["formulas"] = steps_json(analysis.points[s]);
    return json;
}

Json warnings_json(const Case& prepared, Naming naming) {
    Json json = Json::array();
    for (const Warning& warning : prepared.warnings)
        json.push_back({{"input", name_of(prepared.values[warning.value], naming)}, {"text", warning.text}});
    return json;
}

}  // namespace

// Needs just the prepared case, so the warnings can be written without running an analysis.
Json calculation_warnings_json(const Case& prepared) { return warnings_json(prepared, Naming::calculation); }

// Expects a case with at least one step and reads the first one. Seed and trials are written when
// some value is uncertain, unlike in case_json, which writes them regardless.
Json analysis_json(const Analysis& analysis) {
    const Case& prepared = analysis.prepared;
    Json json = {{"calculation", prepared.steps.front().command->name}};
    if (prepared.uncertain()) {
        json["seed"] = prepared.seed;
        json["trials"] = prepared.trials;
        if (analysis.adaptive) json["adaptive"] = adaptive_json(*analysis.adaptive);
    }
    Json inputs = Json::object();
    // Goes through the values of the whole case, which is right for one step; with more, inputs of
    // the same name would overwrite each other.
    for (const CaseValue& value : prepared.values) inputs[name_of(value, Naming::calculation)] = input_json(value.unit, value.value);
    json["inputs"] = inputs;
    json["warnings"] = warnings_json(prepared, Naming::calculation);
    json["results"] = results_json(analysis, 0, Naming::calculation);
    json["steps"] = steps_json(analysis.points.front());
    return json;
}

// Steps and warnings are built first and moved into the object at the end. The values are named by
// Naming::case_values throughout, so the names in warnings and results match the keys under
// "measurements".
Json case_json(const Analysis& analysis) {
    const Case& prepared = analysis.prepared;
    Json steps = Json::array();
    for (std::size_t s = 0; s < prepared.steps.size(); ++s) steps.push_back(step_json(analysis, s));
    Json warnings = warnings_json(prepared, Naming::case_values);
    // A warning of the whole run is about no value of its own.
    if (auto warning = stability_warning(analysis, true)) warnings.push_back({{"input", nullptr}, {"text", std::move(*warning)}});
    Json json = {{"case", prepared.reference}, {"notes", prepared.notes}, {"seed", prepared.seed}, {"trials", prepared.trials}};
    if (analysis.adaptive) json["adaptive"] = adaptive_json(*analysis.adaptive);
    json["coverage"] = prepared.coverage;
    json["measurements"] = measurements_json(prepared);
    json["correlations"] = correlations_json(prepared);
    json["warnings"] = std::move(warnings);
    json["steps"] = std::move(steps);
    return json;
}

// A command can have several variants with different inputs, so its entry is the union of them, in
// order of first appearance. The unit comes from the first variant that has the name.
Json calculations_json() {
    Json calculations = Json::array();
    for (const formulas::CommandCalculation& command : formulas::command_calculations()) {
        Json inputs = Json::array();
        Json results = Json::array();
        const auto in_every_variant = [&command](auto has) {
            return std::all_of(command.variants.begin(), command.variants.end(),
                               [&](const formulas::CalculationVariant& variant) { return has(*variant.calculation); });
        };
        std::vector<std::string_view> listed;
        for (const formulas::CalculationVariant& variant : command.variants) {
            for (const formulas::InputFacts& input : variant.calculation->inputs()) {
                if (std::find(listed.begin(), listed.end(), input.name) != listed.end()) continue;
                listed.push_back(input.name);
                // An input is required when each variant has it. With variants taking speed and
                // drag, and speed and grade, speed is required while drag and grade are optional.
                const bool everywhere = in_every_variant([&](const Calculation& c) {
                    return std::any_of(c.inputs().begin(), c.inputs().end(),
                                       [&](const formulas::InputFacts& other) { return other.name == input.name; });
                });
                inputs.push_back({{"name", input.name}, {"unit", symbol_of(input.unit)}, {"optional", !everywhere}});
            }
        }
        // The choice is not an input of a variant's calculation, so it is added by hand, with no
        // unit and the two answers it takes.
        if (command.choice)
            inputs.push_back({{"name", *command.choice}, {"unit", ""}, {"optional", true}, {"values", {"yes", "no"}}});
        std::vector<std::string_view> named;
        for (const formulas::CalculationVariant& variant : command.variants) {
            for (const StepFacts& step : variant.calculation->steps()) {
                // Steps without a name are left out of the results, and a name shared by several
                // variants is listed once.
                if (step.name.empty() || std::find(named.begin(), named.end(), step.name) != named.end()) continue;
                named.push_back(step.name);
                results.push_back({{"name", step.name}, {"unit", symbol_of(step.formula->result().unit)}});
            }
        }
        calculations.push_back(
            {{"calculation", command.name}, {"items", command.items}, {"inputs", inputs}, {"results", results}});
    }
    return {{"calculations", calculations}};
}

Json line_error_json(std::size_t line, std::string_view error) { return {{"line", line}, {"error", error}}; }

}  // namespace korvanex::uncertainty
