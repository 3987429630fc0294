#include "uncertainty/reports/report_text.h"

#include <cmath>

#include "numbers/display.h"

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
    const std::optional<Real> shown = Real::rounded(limit + away * std::fabs(limit) * 1e-6).value();
    return shown_number(shown.value_or(away > 0 ? Real::max : -Real::max));
}

// "16.41902 to 35.2 mph", "16.41902 mph to no upper bound", and for an end
// not settled where it lies: "…; the least is not settled: it lies between
// 12.3 and 13.1 mph".
std::string range_text(const ResultRange& range, Unit unit) {
    std::string text = range_end(range.low, "no lower bound");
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

std::string where(const std::vector<std::string>& names, const std::vector<Real>& at) {
    std::string text;
    for (std::size_t i = 0; i < at.size(); ++i) {
        if (!text.empty()) text += ", ";
        text.append(names[i]).append(" ").append(shown_number(at[i]));
    }
    return text;
}

Json range_shown(const std::vector<std::string>& names, const ResultRange& range, Unit unit) {
    return {{"text", range_text(range, unit)},
            {"lowest_at", range.low ? where(names, range.low->at) : ""},
            {"highest_at", range.high ? where(names, range.high->at) : ""},
            {"lowest", values_at(range.low)},
            {"highest", values_at(range.high)},
            {"partial", range.partial}};
}

Json gum_shown(const std::vector<std::string>& names, const std::optional<UncertaintyBudget>& budget, Unit unit) {
    if (!budget) return nullptr;
    Json lines = Json::array();
    for (std::size_t i = 0; i < budget->lines.size(); ++i) {
        const BudgetLine& line = budget->lines[i];
        lines.push_back({{"input", names[i]},
                         {"u", figure(line.standard_uncertainty)},
                         {"sensitivity", figure(line.sensitivity)},
                         {"share", share_text(line.share)},
                         {"fraction", line.share}});
    }
    // The covariance terms of correlated pairs, as a row of their own.
    if (budget->correlation_share)
        lines.push_back({{"input", "correlations"},
                         {"u", ""},
                         {"sensitivity", ""},
                         {"share", share_text(*budget->correlation_share)},
                         {"fraction", *budget->correlation_share}});
    return {{"u", with_unit(figure(budget->u), unit)}, {"U", with_unit(figure(budget->expanded), unit)}, {"budget", lines}};
}

// A value in words, with its unit and, in a unit of the calculations, the
// metric equivalent.
std::string described(const InputValue& input, std::string_view unit, std::optional<Unit> metric_of) {
    const auto shown = [unit](Real value) {
        std::string text = shown_number(value);
        if (!unit.empty()) text.append(" ").append(unit);
        return text;
    };
    const auto in_metres = [metric_of](Real value) { return metric_of ? metric(value, *metric_of) : std::string(); };
    switch (input.spread) {
        case Spread::fixed: return shown(input.nominal) + in_metres(input.nominal);
        case Spread::range:
        case Spread::uniform:
            return std::string(spread_name(input.spread)) + " " + shown_number(input.low) + " to " + shown(input.high) +
                   ", nominal " + shown(input.nominal) + in_metres(input.nominal);
        case Spread::normal:
            return "normal, mean " + shown(input.mean) + in_metres(input.mean) + ", sd " + shown(input.sd) +
                   "; the range method takes mean ± 3 sd: " + shown_number(input.low) + " to " + shown(input.high);
        case Spread::triangular:
            return "triangular " + shown_number(input.low) + " to " + shown(input.high) + ", mode " + shown(input.mode) +
                   in_metres(input.mode);
    }
    return {};
}

Json monte_carlo_shown(const MonteCarloResult& result, const Case& prepared, Unit unit) {
    Json json = {{"heading", std::to_string(prepared.trials) + " trials, seed " + std::to_string(prepared.seed) + ", " +
                                 std::to_string(result.failed) + " failed"},
                 {"coverage", plain_decimal(prepared.coverage * 100, significant_digits) + " %"}};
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
    if (!std::isfinite(value)) return "none";
    return plain_decimal(value, significant_digits);
}

std::string with_unit(std::string text, Unit unit) {
    const std::string_view symbol = formulas::facts(unit).symbol;
    if (!symbol.empty()) text.append(" ").append(symbol);
    return text;
}

std::string metric(Real value, Unit unit) {
    const auto equivalent = formulas::metric_figure(value, unit);
    return equivalent ? " (" + *equivalent + ")" : std::string();
}

std::string value_text(const CaseValue& value) { return described(value.value, value.unit, value.in); }

std::string share_text(double share) { return plain_decimal(std::round(share * 1000) / 10, 4) + " %"; }

std::string items_text(const std::vector<int>& items) {
    std::string text = items.size() == 1 ? "menu item " : "menu items ";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += " and ";
        text += std::to_string(items[i]);
    }
    return text;
}

Json shown_json(const Analysis& analysis, std::size_t s, ValueNames naming) {
    const Case& prepared = analysis.prepared;
    const CaseStep& step = prepared.steps[s];
    const formulas::Calculation& calculation = *step.calculation;
    const formulas::Worked& point = analysis.points[s];
    Json inputs = Json::array();
    for (std::size_t i = 0; i < step.inputs.size(); ++i) {
        const CaseStep::Input& input = step.inputs[i];
        inputs.push_back({{"name", calculation.inputs()[i].name},
                          {"text", input.own ? value_text(prepared.values[*input.own]) : "from " + input.from}});
    }
    Json steps = Json::array();
    for (const formulas::StepFacts& formula : calculation.steps())
        steps.push_back({{"formula", formula.formula->text()},
                         {"where", formula.formula->legend()},
                         {"with_values", formula.formula->with_values(point.symbol_values(formula), point[formula.quantity])}});
    const std::vector<std::size_t>& depends_on = prepared.chain.links()[s].values;
    std::vector<std::string> names;
    for (const std::size_t v : depends_on)
        names.push_back(naming == ValueNames::calculation && !prepared.values[v].measurement ? std::string(prepared.values[v].input)
                                                                                              : prepared.values[v].name);
    bool correlated = false;
    for (std::size_t a = 0; a < depends_on.size(); ++a)
        for (std::size_t b = a + 1; b < depends_on.size(); ++b)
            correlated |= coefficient(prepared.correlations, depends_on[a], depends_on[b]) != 0;
    Json results = Json::array();
    for (const std::size_t r : prepared.results_of(s)) {
        const formulas::StepFacts& named = *prepared.chain.results()[r].step;
        const Unit unit = named.formula->result().unit;
        const Real value = point[named.quantity];
        Json result = {{"name", named.name},
                       {"unit", formulas::facts(unit).symbol},
                       {"point", with_unit(shown_number(value), unit) + metric(value, unit)},
                       {"index", r},
                       {"values", names},
                       {"correlated", correlated}};
        if (r < analysis.ranges.size()) {
            result["range"] = range_shown(names, analysis.ranges[r], unit);
            result["gum"] = gum_shown(names, analysis.budgets[r], unit);
            if (r < analysis.monte_carlo.size()) result["monte_carlo"] = monte_carlo_shown(analysis.monte_carlo[r], prepared, unit);
        }
        results.push_back(result);
    }
    const std::string title = std::string(step.command->name) + " (" + items_text(step.command->items) + ")";
    return {{"heading", naming == ValueNames::calculation ? "korvanex calc " + title : "Step " + step.name + ": " + title},
            {"inputs", inputs},
            {"steps", steps},
            {"results", results}};
}

}  // namespace korvanex::uncertainty
