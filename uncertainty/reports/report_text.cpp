/*
 * Turns an Analysis into the strings and JSON a worksheet shows. shown_json drives the work for
 * one step: it words the step's inputs and formulas, then gives each of its results the point and,
 * as far as the analysis holds them, the range, the GUM budget, the one-at-a-time swings and Monte
 * Carlo. Several indices meet here and must not be mixed: s counts steps, r counts the results of
 * the whole chain, and a swing's input counts the values of the whole case, while a step's names
 * cover just the values it depends on. Nothing is kept between calls, so the swings are worked out
 * anew each time.
 */
#include "uncertainty/reports/report_text.h"

#include <cmath>

#include "console/joined.h"
#include "numbers/display.h"
#include "uncertainty/reports/conclusion.h"

namespace korvanex::uncertainty {

namespace {

using formulas::Unit;

// Shared by figure and coverage_text. share_text has its own, smaller number of digits.
constexpr int significant_digits = 7;

// A Real as shown, and a figure, each with the unit's symbol: the words
// of the report take many.
std::string shown_in(Real value, Unit unit) { return with_unit(shown_number(value), unit); }
std::string figure_in(double value, Unit unit) { return with_unit(figure(value), unit); }

// The end comes back without its unit, because range_text decides whether the unit follows this
// end or the other one.
std::string range_end(const std::optional<Extreme>& end, std::string_view none) {
    return end ? shown_number(end->value) : std::string(none);
}

// A limit of an end the search did not settle, as a Real is shown but
// rounded away from the end (by more than the seven digits can move it),
// so that what is shown still bounds every result.
std::string limit_text(double limit, double away) {
    // Rounding to seven significant digits moves a number by at most 5e-7 of itself, so a shift of
    // 1e-6 outweighs it. With away = 1 a limit of 13.1 becomes 13.1000131 and shows as 13.10001,
    // still above 13.1. A limit of 0 is not shifted.
    const std::optional<Real> shown = Real::rounded(limit + away * std::fabs(limit) * 1e-6).value();
    // Where the shifted limit has no Real, the largest Real on that side stands in for it, so the
    // text still names a number.
    return shown_number(shown.value_or(away > 0 ? Real::max : -Real::max));
}

// "16.41902 to 35.2 mph", "16.41902 mph to no upper bound", and for an end
// not settled where it lies: "…; the least is not settled: it lies between
// 12.3 and 13.1 mph".
std::string range_text(const ResultRange& range, Unit unit) {
    // At this point text holds the low end alone, or the words for a missing one, and no unit. The
    // next two branches rely on that.
    std::string text = range_end(range.low, "no lower bound");
    // The unit is written once, after the last number. With a high end it follows that end;
    // without one it follows the low end, and if that is missing too the text is "no lower bound
    // to no upper bound", with no unit at all.
    if (range.high) text.append(" to ").append(shown_in(range.high->value, unit));
    else text = joined({range.low ? with_unit(text, unit) : text, " to no upper bound"});
    // The limit lies outside the end that was found, so it comes first here and last in the clause
    // for the greatest. The sign passed to limit_text matches: -1 moves the lower limit down, 1
    // moves the upper limit up.
    if (range.low && range.low_limit)
        text.append(joined({"; the least is not settled: it lies between ", limit_text(*range.low_limit, -1), " and ",
                            shown_in(range.low->value, unit)}));
    if (range.high && range.high_limit)
        text.append(joined({"; the greatest is not settled: it lies between ", shown_number(range.high->value), " and ",
                            with_unit(limit_text(*range.high_limit, 1), unit)}));
    return text;
}

// Each input's value where the end is reached, in the calculation's order.
Json values_at(const std::optional<Extreme>& end) {
    Json values = Json::array();
    // A missing end gives an empty array, not null, so a reader can loop over it without a test.
    if (end)
        for (const Real value : end->at) values.push_back(shown_number(value));
    return values;
}

// Pairs names[i] with at[i], giving for example "speed 30, drag .7". names needs at least as many
// entries as at, in the same order; the lengths are not compared.
std::string where(const std::vector<std::string>& names, const std::vector<Real>& at) {
    std::string text;
    for (std::size_t i = 0; i < at.size(); ++i) {
        if (!text.empty()) text += ", ";
        text.append(names[i]).append(" ").append(shown_number(at[i]));
    }
    return text;
}

Json range_shown(const std::vector<std::string>& names, const ResultRange& range, Unit unit) {
    // The points where the ends are reached go out twice: as one line of words for the text, and
    // as bare numbers for a table whose rows are the result's "values".
    return {{"text", range_text(range, unit)},
            {"lowest_at", range.low ? where(names, range.low->at) : ""},
            {"highest_at", range.high ? where(names, range.high->at) : ""},
            {"lowest", values_at(range.low)},
            {"highest", values_at(range.high)},
            {"partial", range.partial}};
}

Json gum_shown(const std::vector<std::string>& names, const std::optional<UncertaintyBudget>& budget, Unit unit) {
    // A result without a budget becomes JSON null, which a reader must tell apart from a budget
    // whose figures are 0.
    if (!budget) return nullptr;
    Json lines = Json::array();
    for (std::size_t i = 0; i < budget->lines.size(); ++i) {
        // Line i is labelled with names[i], so the names must be built in the order of the
        // budget's lines. shown_json takes them from the values the step's link lists.
        const BudgetLine& line = budget->lines[i];
        // "share" is rounded text for reading, while "fraction" is the same share as an unrounded
        // number, for a reader that needs to compute or draw with it.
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
    return {{"u", figure_in(budget->u, unit)}, {"U", figure_in(budget->expanded, unit)}, {"budget", lines}};
}

// Each value's ends and the result at each, as the worksheet shows them.
Json tornado_shown(const Case& prepared, const std::vector<Swing>& swings, const std::vector<std::string>& names_of_values,
                   Unit unit) {
    // A swing may have no result at one end, for instance where the calculation fails there. The
    // row is kept and says so, so that the input does not vanish from the table.
    const auto result_at = [unit](const std::optional<Real>& value) {
        return value ? shown_in(*value, unit) : std::string("no result");
    };
    // An input carries its unit as a symbol that may be empty, while a result has a Unit; hence a
    // second helper beside shown_in.
    const auto in_unit = [](Real value, std::string_view symbol) {
        std::string text = shown_number(value);
        if (!symbol.empty()) text.append(" ").append(symbol);
        return text;
    };
    Json rows = Json::array();
    for (const Swing& swing : swings) {
        // swing.input is a place among all the case's values, not among those the step depends on.
        // That is why this function takes names_of_values and not the shorter list given to the
        // range and the budget.
        const CaseValue& value = prepared.values[swing.input];
        rows.push_back({{"input", names_of_values[swing.input]},
                        {"low", in_unit(swing.low, value.unit)},
                        {"high", in_unit(swing.high, value.unit)},
                        {"at_low", result_at(swing.at_low)},
                        {"at_high", result_at(swing.at_high)}});
    }
    return rows;
}

// A value in words, with its unit and, in a unit of the calculations, the
// metric equivalent.
std::string described(const InputValue& input, std::string_view unit, std::optional<Unit> metric_of) {
    const auto shown = [unit](Real value) {
        std::string text = shown_number(value);
        if (!unit.empty()) text.append(" ").append(unit);
        return text;
    };
    // metric_of is empty for a unit outside the calculations, and then the text simply ends
    // without a bracket. The equivalent is given for the central figure (nominal, mean or mode)
    // and not for the ends or the sd.
    const auto in_metres = [metric_of](Real value) { return metric_of ? metric(value, *metric_of) : std::string(); };
    // The switch has no default, so a compiler that warns about unhandled enumerators will point
    // here when a Spread is added. Until it has a case of its own, such a spread would give an
    // empty text.
    switch (input.spread) {
        case Spread::fixed: return joined({shown(input.nominal), in_metres(input.nominal)});
        case Spread::range:
        case Spread::uniform:
            return joined({spread_name(input.spread), " ", shown_number(input.low), " to ", shown(input.high), ", nominal ",
                           shown(input.nominal), in_metres(input.nominal)});
        case Spread::normal:
            // low and high are read as the case holds them; they are not worked out here from the
            // mean and the sd.
            return joined({"normal, mean ", shown(input.mean), in_metres(input.mean), ", sd ", shown(input.sd),
                           "; the range method takes mean ± 3 sd: ", shown_number(input.low), " to ", shown(input.high)});
        case Spread::triangular:
            return joined({"triangular ", shown_number(input.low), " to ", shown(input.high), ", mode ", shown(input.mode),
                           in_metres(input.mode)});
    }
    return {};
}

std::string heading_of(const Analysis& analysis, const MonteCarloResult& result) {
    const Case& prepared = analysis.prepared;
    const std::string trials = joined({std::to_string(prepared.trials), " trials"});
    // An adaptive run adds how its trials were made up, as in "adaptive, 40000 trials (4 batches
    // of 10000), seed 1, 12 failed"; a plain run begins with the trials. The failed count belongs
    // to the one result, so headings of the same run can differ in it.
    const std::string run = analysis.adaptive ? joined({"adaptive, ", trials, " (", std::to_string(analysis.adaptive->batches),
                                                        " batches of ", std::to_string(analysis.adaptive->batch_trials), ")"})
                                              : trials;
    return joined({run, ", seed ", std::to_string(prepared.seed), ", ", std::to_string(result.failed), " failed"});
}

std::string digits_text(int digits) {
    return joined({std::to_string(digits), digits == 1 ? " significant digit" : " significant digits", " of the sd"});
}

// Whether an adaptive run held the result's figures still; "" where no
// trial of it worked.
std::string stability_text(const Analysis& analysis, std::size_t r) {
    // Reads analysis.adaptive without testing it, so a caller must first know that the run was
    // adaptive, as monte_carlo_shown does.
    const ResultStability& stability = analysis.adaptive->results[r];
    if (!stability.delta) return {};
    // The tolerance ends both sentences, so a stable and an unstable result name their δ and
    // digits in the same words.
    const std::string tolerance = joined({"δ = ", figure(*stability.delta), ", ", digits_text(analysis.adaptive->digits)});
    if (stability.stable) return joined({"stable to ", tolerance});
    return joined({"not stable within ", std::to_string(analysis.adaptive->trials), " trials to ", tolerance});
}

std::string validation_text(const Validation& validation) {
    // With no positive δ there is no tolerance to compare the interval ends with, so the figures
    // are left out and the cause is given instead. The test is written as a negation so that a NaN
    // δ comes here too.
    if (!validation.validated && !(validation.delta > 0))
        return "GUM not validated by Monte Carlo (u = 0: at an extreme the first order sees no spread): report the "
               "Monte Carlo interval";
    const std::string figures = joined({"(d_low ", figure(validation.d_low), ", d_high ", figure(validation.d_high), ", δ ",
                                        figure(validation.delta), ")"});
    if (validation.validated) return joined({"GUM validated by Monte Carlo ", figures});
    return joined({"GUM not validated by Monte Carlo ", figures, ": report the Monte Carlo interval"});
}

std::string coverage_text(double coverage) { return shown_decimal(coverage * 100, significant_digits) + " %"; }

Json monte_carlo_shown(const Analysis& analysis, std::size_t r, Unit unit) {
    const MonteCarloResult& result = analysis.monte_carlo[r];
    Json json = {{"heading", heading_of(analysis, result)}, {"coverage", coverage_text(analysis.prepared.coverage)}};
    // The key is present for adaptive runs alone, and may then hold an empty string, where
    // stability_text has no δ to report.
    if (analysis.adaptive) json["stability"] = stability_text(analysis, r);
    if (const auto validation = validation_of(analysis, r)) json["validation"] = validation_text(*validation);
    // Without statistics the object ends here: it has its heading and coverage, but no mean, sd or
    // intervals. A reader must treat those keys as optional, and the heading's failed count tells
    // how many trials gave nothing.
    if (!result.statistics) return json;
    const auto& s = *result.statistics;
    json["mean"] = figure_in(s.mean, unit);
    json["sd"] = figure_in(s.sd, unit);
    json["interval"] = joined({shown_number(s.low), " to ", shown_in(s.high, unit)});
    json["shortest"] = joined({shown_number(s.shortest_low), " to ", shown_in(s.shortest_high, unit)});
    return json;
}

// "speed = 49.6 mph, U = 3.1 mph (k = 2); 95 % interval 46.8 to 52.2 mph".
std::string reported_text(const Analysis& analysis, std::size_t r, const Reported& reported, Unit unit) {
    const StatedResult& stated = reported.stated;
    // An absent budget and a budget whose u is 0 both leave the GUM without a usable spread, and
    // the reader is told which it was. The words are used only when the statement rests on Monte
    // Carlo, giving "(k = 2, on the Monte Carlo sd: the GUM has no u)".
    const std::string_view why = analysis.budgets[r] ? "the GUM's u is 0" : "the GUM has no u";
    std::string text = joined({analysis.prepared.chain.results()[r].step->name, " = ", with_unit(stated.value, unit),
                               ", U = ", with_unit(stated.expanded, unit), " (k = ", figure(coverage_factor),
                               reported.from_monte_carlo ? ", on the Monte Carlo sd: " : "",
                               reported.from_monte_carlo ? why : "", ")"});
    // The interval is stated only with both its ends; with one missing, the sentence stops after
    // U. The ends are already worded in stated, so they are not rounded again here.
    if (stated.low && stated.high)
        text.append(joined({"; ", coverage_text(analysis.prepared.coverage), " interval ", *stated.low, " to ",
                            with_unit(*stated.high, unit)}));
    return text;
}

}  // namespace

std::string figure(double value) {
    // Infinities and NaN are caught before shown_decimal, which therefore only gets finite values
    // from here.
    if (!std::isfinite(value)) return "none";
    return shown_decimal(value, significant_digits);
}

std::string metric(Real value, Unit unit) {
    const auto equivalent = formulas::metric_figure(value, unit, formulas::FigureLayout::as_real);
    return equivalent ? joined({" (", *equivalent, ")"}) : std::string();
}

std::string value_text(const CaseValue& value) { return described(value.value, value.unit, value.in); }

// Rounds to tenths of a percent before laying the number out: .0123456 becomes 12.3456, then 12,
// then 1.2, where four digits alone would show 1.235. Four digits keep the tenth for shares up to
// 999.9 %.
std::string share_text(double share) { return shown_decimal(std::round(share * 1000) / 10, 4) + " %"; }

// Every further item is added with " and ", so three items read "menu items 1 and 7 and 9". Only a
// list of exactly one takes the singular.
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
    // The steps, the points and the chain's links are parallel lists, so the same s serves all
    // three.
    const formulas::Worked& point = analysis.points[s];
    Json inputs = Json::array();
    for (std::size_t i = 0; i < step.inputs.size(); ++i) {
        const CaseStep::Input& input = step.inputs[i];
        // An input with a value of its own shows that value; otherwise it is fed by an earlier
        // step and shows only that step's name, as "from STEP".
        inputs.push_back({{"name", calculation.inputs()[i].name},
                          {"text", input.own ? value_text(prepared.values[*input.own]) : joined({"from ", input.from})}});
    }
    Json steps = Json::array();
    for (const formulas::StepFacts& formula : calculation.steps())
        steps.push_back({{"formula", formula.formula->text()},
                         {"where", formula.formula->legend()},
                         {"with_values", formula.formula->with_values(point.symbol_values(formula), point[formula.quantity])}});
    // These are the values this step's results rest on. Their order fixes the rows of the range
    // and budget tables, so the names below must be built in it.
    const std::vector<std::size_t>& depends_on = prepared.chain.links()[s].values;
    std::vector<std::string> names;
    for (const std::size_t v : depends_on)
        names.push_back(naming == ValueNames::calculation && !prepared.values[v].measurement ? std::string(prepared.values[v].input)
                                                                                              : prepared.values[v].name);
    // Set as soon as one pair of these values has a coefficient other than 0. Each pair is looked
    // up once, with a before b.
    bool correlated = false;
    for (std::size_t a = 0; a < depends_on.size(); ++a)
        for (std::size_t b = a + 1; b < depends_on.size(); ++b)
            correlated |= coefficient(prepared.correlations, depends_on[a], depends_on[b]) != 0;
    Json results = Json::array();
    // Without an uncertain value the list stays empty. swings[r] below is still in range, because
    // such a case has no ranges either and the test on r skips the whole block.
    const auto swings = prepared.uncertain() ? one_at_a_time(prepared) : std::vector<std::vector<Swing>>();
    // Built over all the case's values, since a swing's input is counted there. It follows the
    // same naming rule as names, so one input reads alike in every table: a measurement keeps its
    // own name under both namings.
    std::vector<std::string> names_of_values;
    for (const CaseValue& value : prepared.values)
        names_of_values.push_back(naming == ValueNames::calculation && !value.measurement ? std::string(value.input)
                                                                                            : value.name);
    // r is a place in the whole chain's results, which is also how the ranges, budgets, swings and
    // Monte Carlo results are ordered. It goes out as "index" so that a reader can ask for the
    // same result again.
    for (const std::size_t r : prepared.results_of(s)) {
        const formulas::StepFacts& named = *prepared.chain.results()[r].step;
        const Unit unit = named.formula->result().unit;
        const Real value = point[named.quantity];
        Json result = {{"name", named.name},
                       {"unit", formulas::facts(unit).symbol},
                       {"point", joined({shown_in(value, unit), metric(value, unit)})},
                       {"index", r},
                       {"values", names},
                       {"correlated", correlated}};
        // False when no value is uncertain; the result then has only its point. The budgets are
        // filled for uncertain cases as well, so they can be read under the same test.
        if (r < analysis.ranges.size()) {
            result["range"] = range_shown(names, analysis.ranges[r], unit);
            result["gum"] = gum_shown(names, analysis.budgets[r], unit);
            result["tornado"] = tornado_shown(prepared, swings[r], names_of_values, unit);
            // Monte Carlo runs later than the other methods, so an analysis may be shown before
            // it; "monte_carlo" and "reported" are then absent.
            if (r < analysis.monte_carlo.size()) {
                result["monte_carlo"] = monte_carlo_shown(analysis, r, unit);
                if (const auto reported = reported_of(analysis, r))
                    result["reported"] = reported_text(analysis, r, *reported, unit);
            }
        }
        results.push_back(result);
    }
    const std::string title = joined({step.command->name, " (", items_text(step.command->items), ")"});
    return {{"heading", naming == ValueNames::calculation ? joined({"korvanex calc ", title}) : joined({"Step ", step.name, ": ", title})},
            {"inputs", inputs},
            // A case's warnings stand once, above its steps.
            {"warnings", naming == ValueNames::calculation ? calculation_warnings_json(prepared) : Json::array()},
            {"steps", steps},
            {"results", results}};
}

}  // namespace korvanex::uncertainty
