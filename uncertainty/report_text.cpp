/*
 * Words an analysis for people to read: figures are rounded, given their units and, where there is
 * one, a metric equivalent. shown_json gathers the texts into one object, taking the inputs, steps
 * and results in the calculation's order, and the record entry is built from that same object. The
 * helpers ending in _shown each make one method's part, and the small text functions below them
 * settle how a figure, unit, share or list is written. Ranges, budgets, swings and Monte Carlo
 * results are matched to the named results by position.
 */
#include "uncertainty/report_text.h"

#include <cmath>

#include "numbers/display.h"
#include "uncertainty/one_at_a_time.h"

namespace korvanex::uncertainty {

namespace {

using formulas::Unit;

constexpr int significant_digits = 7;

std::string range_end(const std::optional<Extreme>& end, std::string_view none) {
    return end ? shown_number(end->value) : std::string(none);
}

// A limit of an end the search did not settle, as a Real is shown but
// rounded away from the end (by more than the seven digits can move it),
// so that what is shown still bounds every result.
std::string limit_text(double limit, double away) {
    // Rounding to seven digits moves a number by at most 5e-7 of its size, so a push of 1e-6
    // outweighs it. With away 1, 12.3456749 becomes about 12.3456872 and is shown as 12.34569,
    // still above the limit. The absolute value keeps the direction right for negative limits. If
    // the moved limit has no Real, the largest one of that sign is shown.
    const std::optional<Real> shown = Real::rounded(limit + away * std::fabs(limit) * 1e-6).value();
    return shown_number(shown.value_or(away > 0 ? Real::max : -Real::max));
}

// "16.41902 to 35.2 mph", "16.41902 mph to no upper bound", and for an end
// not settled where it lies: "…; the least is not settled: it lies between
// 12.3 and 13.1 mph".
std::string range_text(const ResultRange& range, Unit unit) {
    std::string text = range_end(range.low, "no lower bound");
    // The unit is written once, after the last number. Without an upper end it follows the lower
    // one, and with neither end there is no number to carry it.
    if (range.high) text = text + " to " + with_unit(shown_number(range.high->value), unit);
    else text = (range.low ? with_unit(text, unit) : text) + " to no upper bound";
    if (range.low && range.low_limit)
        text += "; the least is not settled: it lies between " + limit_text(*range.low_limit, -1) + " and " +
                with_unit(shown_number(range.low->value), unit);
    if (range.high && range.high_limit)
        text += "; the greatest is not settled: it lies between " + shown_number(range.high->value) + " and " +
                with_unit(limit_text(*range.high_limit, 1), unit);
    return text;
}

// Each input's value where the end is reached, in the calculation's order.
Json values_at(const std::optional<Extreme>& end) {
    Json values = Json::array();
    if (end)
        for (const Real value : end->at) values.push_back(shown_number(value));
    return values;
}

Json range_shown(const formulas::Calculation& calculation, const ResultRange& range, Unit unit) {
    // A missing end gives an empty text, not null; the record entry tests for that to leave the
    // place out.
    return {{"text", range_text(range, unit)},
            {"lowest_at", range.low ? inputs_where(calculation, range.low->at) : ""},
            {"highest_at", range.high ? inputs_where(calculation, range.high->at) : ""},
            {"lowest", values_at(range.low)},
            {"highest", values_at(range.high)},
            {"partial", range.partial}};
}

Json gum_shown(const formulas::Calculation& calculation, const std::optional<UncertaintyBudget>& budget, Unit unit) {
    if (!budget) return nullptr;
    Json lines = Json::array();
    for (std::size_t i = 0; i < budget->lines.size(); ++i) {
        const BudgetLine& line = budget->lines[i];
        // The share is there twice: as text to read and as a plain number. 0.123 gives "12.3 %"
        // and 0.123.
        lines.push_back({{"input", calculation.inputs()[i].name},
                         {"u", figure(line.standard_uncertainty)},
                         {"sensitivity", figure(line.sensitivity)},
                         {"share", share_text(line.share)},
                         {"fraction", line.share}});
    }
    return {{"u", with_unit(figure(budget->u), unit)}, {"U", with_unit(figure(budget->expanded), unit)}, {"budget", lines}};
}

// Each input's ends and the result at each, as the worksheet shows them.
Json tornado_shown(const formulas::Calculation& calculation, const std::vector<Swing>& swings, Unit unit) {
    // An end where the calculation has no result still gets its row. The inputs' ends carry the
    // input's unit, the results at them the result's.
    const auto result_at = [unit](const std::optional<Real>& value) {
        return value ? with_unit(shown_number(*value), unit) : std::string("no result");
    };
    Json rows = Json::array();
    for (const Swing& swing : swings) {
        const formulas::InputFacts& input = calculation.inputs()[swing.input];
        rows.push_back({{"input", input.name},
                        {"low", with_unit(shown_number(swing.low), input.unit)},
                        {"high", with_unit(shown_number(swing.high), input.unit)},
                        {"at_low", result_at(swing.at_low)},
                        {"at_high", result_at(swing.at_high)}});
    }
    return rows;
}

Json monte_carlo_shown(const MonteCarloResult& result, const Prepared& prepared, Unit unit) {
    // Reads like "10000 trials, seed 7, 0 failed". The limit on digits keeps small binary errors
    // of the multiplication by 100 out of the coverage.
    Json json = {{"heading", std::to_string(prepared.trials) + " trials, seed " + std::to_string(prepared.seed) + ", " +
                                 std::to_string(result.failed) + " failed"},
                 {"coverage", plain_decimal(prepared.coverage * 100, significant_digits) + " %"}};
    // Leaves the figures' keys out altogether, which is how the record entry knows that no trial
    // worked.
    if (!result.statistics) return json;
    const auto& s = *result.statistics;
    json["mean"] = with_unit(figure(s.mean), unit);
    json["sd"] = with_unit(figure(s.sd), unit);
    json["interval"] = shown_number(s.low) + " to " + with_unit(shown_number(s.high), unit);
    json["shortest"] = shown_number(s.shortest_low) + " to " + with_unit(shown_number(s.shortest_high), unit);
    return json;
}

}  // namespace

std::string figure(double value) {
    // A value that is infinite or not a number has no decimal form to show.
    if (!std::isfinite(value)) return "none";
    return plain_decimal(value, significant_digits);
}

std::string with_unit(std::string text, Unit unit) {
    const std::string_view symbol = formulas::facts(unit).symbol;
    // A unit without a symbol adds nothing, not even the space.
    if (!symbol.empty()) text.append(" ").append(symbol);
    return text;
}

std::string metric(Real value, Unit unit) {
    // The leading space and brackets belong to the text, so callers can append it as it is;
    // without an equivalent it is empty.
    const auto equivalent = formulas::metric_figure(value, unit);
    return equivalent ? " (" + *equivalent + ")" : std::string();
}

std::string input_text(const InputValue& input, Unit unit) {
    const auto shown = [unit](Real value) { return with_unit(shown_number(value), unit); };
    switch (input.spread) {
        case Spread::fixed: return shown(input.nominal) + metric(input.nominal, unit);
        // Both kinds are given by two ends and a nominal value, so they share a wording and differ
        // in the name in front.
        case Spread::range:
        case Spread::uniform:
            return std::string(spread_name(input.spread)) + " " + shown_number(input.low) + " to " + shown(input.high) +
                   ", nominal " + shown(input.nominal) + metric(input.nominal, unit);
        case Spread::normal:
            // The two ends are read from the input and not worked out again from mean and sd, so
            // the text shows what the range method used.
            return "normal, mean " + shown(input.mean) + metric(input.mean, unit) + ", sd " + shown(input.sd) +
                   "; the range method takes mean ± 3 sd: " + shown_number(input.low) + " to " + shown(input.high);
        case Spread::triangular:
            return "triangular " + shown_number(input.low) + " to " + shown(input.high) + ", mode " + shown(input.mode) +
                   metric(input.mode, unit);
    }
    return {};
}

std::string inputs_where(const formulas::Calculation& calculation, const std::vector<Real>& at) {
    std::string text;
    // at[i] is the value of input i, so at must not be longer than the list of inputs.
    for (std::size_t i = 0; i < at.size(); ++i) {
        if (!text.empty()) text += ", ";
        text.append(calculation.inputs()[i].name).append(" ").append(shown_number(at[i]));
    }
    return text;
}

// Rounds to a tenth of a percent: 0.12345 becomes 123.45, then 123, then "12.3 %". Four digits are
// enough for 100.0.
std::string share_text(double share) { return plain_decimal(std::round(share * 1000) / 10, 4) + " %"; }

std::string items_text(const std::vector<int>& items) {
    // One item gives "menu item 5", two give "menu items 5 and 6"; further ones are joined by
    // "and" as well.
    std::string text = items.size() == 1 ? "menu item " : "menu items ";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += " and ";
        text += std::to_string(items[i]);
    }
    return text;
}

Json shown_json(const Analysis& analysis) {
    const Prepared& prepared = analysis.prepared;
    const formulas::Calculation& calculation = *prepared.calculation;
    Json inputs = Json::array();
    for (std::size_t i = 0; i < prepared.inputs.size(); ++i)
        inputs.push_back({{"name", calculation.inputs()[i].name},
                          {"text", input_text(prepared.inputs[i], calculation.inputs()[i].unit)}});
    Json steps = Json::array();
    for (const formulas::StepFacts& step : calculation.steps())
        steps.push_back({{"formula", step.formula->text()},
                         {"where", step.formula->legend()},
                         {"with_values", step.formula->with_values(analysis.point.symbol_values(step), analysis.point[step.quantity])}});
    Json results = Json::array();
    const auto named = prepared.results();
    // Empty when all inputs are fixed. swings[r] is read below for each result that has a range,
    // so the analysis must have no ranges in that case, and as many budgets as ranges otherwise.
    const auto swings = prepared.uncertain() ? one_at_a_time(calculation, prepared.inputs) : std::vector<std::vector<Swing>>();
    for (std::size_t r = 0; r < named.size(); ++r) {
        const Unit unit = named[r]->formula->result().unit;
        const Real value = analysis.point[named[r]->quantity];
        Json result = {{"name", named[r]->name},
                       {"unit", formulas::facts(unit).symbol},
                       {"point", with_unit(shown_number(value), unit) + metric(value, unit)}};
        if (r < analysis.ranges.size()) {
            result["range"] = range_shown(calculation, analysis.ranges[r], unit);
            result["gum"] = gum_shown(calculation, analysis.budgets[r], unit);
            result["tornado"] = tornado_shown(calculation, swings[r], unit);
            // Monte Carlo has its own test because its results may still be missing when the
            // ranges are there.
            if (r < analysis.monte_carlo.size()) result["monte_carlo"] = monte_carlo_shown(analysis.monte_carlo[r], prepared, unit);
        }
        results.push_back(result);
    }
    return {{"heading", "korvanex calc " + std::string(prepared.command->name) + " (" + items_text(prepared.command->items) + ")"},
            {"inputs", inputs},
            {"warnings", warnings_json(prepared.warnings)},
            {"steps", steps},
            {"results", results}};
}

}  // namespace korvanex::uncertainty
