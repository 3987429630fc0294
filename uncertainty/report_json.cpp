/*
 * Turns an analysis, and the list of calculations on offer, into JSON with unrounded numbers for
 * programs to read. analysis_json starts from point_json, which gives the results their points and
 * the steps their texts, and when an input is uncertain adds the range, GUM budget, tornado and
 * Monte Carlo parts to each result. The small helpers each build one such part. Results, ranges,
 * budgets and swings are matched by position, so they must all keep the order of
 * prepared.results().
 */
#include "uncertainty/report_json.h"

#include <algorithm>
#include <cmath>

#include "numbers/display.h"
#include "uncertainty/one_at_a_time.h"

namespace korvanex::uncertainty {

namespace {

using formulas::Calculation;
using formulas::StepFacts;

// A Real as its exact value; zero without a sign.
Json number(Real value) { return is_zero(value) ? 0.0 : value.to_double(); }
// JSON has no NaN or infinity, so they become null. -0.0 compares equal to 0 and is written as
// 0.0, so that equal values give equal texts.
Json number(double value) {
    if (!std::isfinite(value)) return nullptr;
    return value == 0 ? 0.0 : value;
}

std::string_view symbol_of(formulas::Unit unit) { return formulas::facts(unit).symbol; }

// A fixed input has a unit, kind and nominal value alone. Normal and triangular ones add their own
// parameters, and an uncertain input of whatever kind also has low and high.
Json input_json(const formulas::InputFacts& facts, const InputValue& input) {
    Json json = {{"unit", symbol_of(facts.unit)}, {"kind", spread_name(input.spread)}, {"nominal", number(input.nominal)}};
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

// values[i] belongs to the calculation's input i; position is all that ties them together.
Json inputs_at(const Calculation& calculation, const std::vector<Real>& values) {
    Json at = Json::object();
    for (std::size_t i = 0; i < values.size(); ++i) at[std::string(calculation.inputs()[i].name)] = number(values[i]);
    return at;
}

Json range_json(const Calculation& calculation, const ResultRange& range) {
    Json json = Json::object();
    // A missing end is null, both its value and the inputs where it is reached. The limits work
    // differently: their keys are left out when the range has none, so a reader has to tell null
    // from absent.
    json["low"] = range.low ? number(range.low->value) : Json(nullptr);
    json["high"] = range.high ? number(range.high->value) : Json(nullptr);
    json["low_at"] = range.low ? inputs_at(calculation, range.low->at) : Json(nullptr);
    json["high_at"] = range.high ? inputs_at(calculation, range.high->at) : Json(nullptr);
    json["low_settled"] = range.low_settled();
    json["high_settled"] = range.high_settled();
    if (range.low_limit) json["low_limit"] = number(*range.low_limit);
    if (range.high_limit) json["high_limit"] = number(*range.high_limit);
    json["partial"] = range.partial;
    return json;
}

Json gum_json(const Calculation& calculation, const std::optional<UncertaintyBudget>& budget) {
    if (!budget) return nullptr;
    Json lines = Json::object();
    for (std::size_t i = 0; i < budget->lines.size(); ++i) {
        const BudgetLine& line = budget->lines[i];
        lines[std::string(calculation.inputs()[i].name)] = {
            {"u", number(line.standard_uncertainty)}, {"sensitivity", number(line.sensitivity)}, {"share", number(line.share)}};
    }
    return {{"u", number(budget->u)}, {"U", number(budget->expanded)}, {"budget", lines}};
}

Json tornado_json(const Calculation& calculation, const std::vector<Swing>& swings) {
    Json json = Json::array();
    // swing.input is an index into the inputs, so the rows needn't follow the inputs' order; the
    // array keeps the order of the swings.
    for (const Swing& swing : swings)
        json.push_back({{"input", calculation.inputs()[swing.input].name},
                        {"low", number(swing.low)},
                        {"high", number(swing.high)},
                        {"result_at_low", swing.at_low ? number(*swing.at_low) : Json(nullptr)},
                        {"result_at_high", swing.at_high ? number(*swing.at_high) : Json(nullptr)}});
    return json;
}

Json monte_carlo_json(const MonteCarloResult& result, double coverage) {
    Json json = Json::object();
    // When no trial worked, the figures are null but their keys stay, while the histogram is left
    // out whole. The number of failed trials is given either way.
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

// As the record writes it: the value a rule replaced, with what was taken.
std::string with_values(const formulas::Worked& worked, const StepFacts& step) {
    // If the step gave 12 and a rule took 10 in its place, the formula is written with 12 and
    // followed by " (taken as 10)". Without a replacement the worked value stands and no note is
    // added. With several for one quantity, the last is shown.
    Real value = worked[step.quantity];
    std::string note;
    for (const formulas::Worked::Replacement& replacement : worked.replacements()) {
        if (replacement.quantity != step.quantity) continue;
        value = replacement.given;
        note = " (taken as " + shown_number(replacement.taken) + ")";
    }
    return step.formula->with_values(worked.symbol_values(step), value, formulas::Formula::ResultUnit::left_off) + note;
}

Json steps_json(const formulas::Worked& worked) {
    Json steps = Json::array();
    // Every step is written, those without a name too, as later formulas may use their values.
    for (const StepFacts& step : worked.calculation().steps()) {
        steps.push_back({{"formula", step.formula->text()},
                         {"where", step.formula->legend()},
                         {"with_values", with_values(worked, step)}});
    }
    return steps;
}

// The point alone: {"results": {"speed": {"unit", "point", "value"}}, "steps": [...]}.
Json point_json(const Prepared& prepared, const formulas::Worked& point) {
    Json results = Json::object();
    // Each result is an object under its step's name, so that analysis_json can add the methods'
    // parts to it afterwards.
    for (const StepFacts* step : prepared.results()) {
        const Real value = point[step->quantity];
        results[std::string(step->name)] = {{"unit", symbol_of(step->formula->result().unit)},
                                            {"point", shown_number(value)},
                                            {"value", number(value)}};
    }
    return {{"results", results}, {"steps", steps_json(point)}};
}

}  // namespace

Json warnings_json(const std::vector<Warning>& warnings) {
    Json json = Json::array();
    for (const Warning& warning : warnings) json.push_back({{"input", warning.input}, {"text", warning.text}});
    return json;
}

Json analysis_json(const Analysis& analysis) {
    const Prepared& prepared = analysis.prepared;
    const Calculation& calculation = *prepared.calculation;
    const bool uncertain = prepared.uncertain();
    Json json = {{"calculation", prepared.command->name}};
    // Seed and trials are left out when all inputs are fixed, as no figure depends on them then.
    if (uncertain) {
        json["seed"] = prepared.seed;
        json["trials"] = prepared.trials;
    }
    Json inputs = Json::object();
    for (std::size_t i = 0; i < prepared.inputs.size(); ++i)
        inputs[std::string(calculation.inputs()[i].name)] = input_json(calculation.inputs()[i], prepared.inputs[i]);
    json["inputs"] = inputs;
    json["warnings"] = warnings_json(prepared.warnings);
    Json point = point_json(prepared, analysis.point);
    if (uncertain) {
        const auto swings = one_at_a_time(calculation, prepared.inputs);
        // r keeps pace with the loop over the results. This relies on the object giving its
        // members in the order point_json put them in, and on the names being distinct. A JSON
        // type that sorted its keys would give a result another one's range and budget.
        std::size_t r = 0;
        for (auto& [name, result] : point["results"].items()) {
            result["range"] = range_json(calculation, analysis.ranges[r]);
            result["gum"] = gum_json(calculation, analysis.budgets[r]);
            result["tornado"] = tornado_json(calculation, swings[r]);
            if (r < analysis.monte_carlo.size())
                result["monte_carlo"] = monte_carlo_json(analysis.monte_carlo[r], prepared.coverage);
            ++r;
        }
    }
    json["results"] = std::move(point["results"]);
    json["steps"] = std::move(point["steps"]);
    return json;
}

Json calculations_json() {
    Json calculations = Json::array();
    for (const formulas::CommandCalculation& command : formulas::command_calculations()) {
        Json inputs = Json::array();
        Json results = Json::array();
        // True when has holds for each variant of the command.
        const auto in_every_variant = [&command](auto has) {
            return std::all_of(command.variants.begin(), command.variants.end(),
                               [&](const formulas::CalculationVariant& variant) { return has(*variant.calculation); });
        };
        // Names listed so far, so an input shared by variants appears once, with the unit of the
        // first variant that has it. For variants with inputs a, b and a, c the list is a, b, c: a
        // is in both and not optional, b and c are.
        std::vector<std::string_view> listed;
        for (const formulas::CalculationVariant& variant : command.variants) {
            for (const formulas::InputFacts& input : variant.calculation->inputs()) {
                if (std::find(listed.begin(), listed.end(), input.name) != listed.end()) continue;
                listed.push_back(input.name);
                const bool everywhere = in_every_variant([&](const Calculation& c) {
                    return std::any_of(c.inputs().begin(), c.inputs().end(),
                                       [&](const formulas::InputFacts& other) { return other.name == input.name; });
                });
                inputs.push_back({{"name", input.name}, {"unit", symbol_of(input.unit)}, {"optional", !everywhere}});
            }
        }
        // The choice comes after the variants' inputs, without a unit and with the two answers it
        // takes.
        if (command.choice)
            inputs.push_back({{"name", *command.choice}, {"unit", ""}, {"optional", true}, {"values", {"yes", "no"}}});
        std::vector<std::string_view> named;
        for (const formulas::CalculationVariant& variant : command.variants) {
            for (const StepFacts& step : variant.calculation->steps()) {
                // Steps without a name are not results, and a name that several variants share is
                // listed once.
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
