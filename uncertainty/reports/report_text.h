#pragma once
// The words and figures of a worksheet, for the text `korvanex calc`
// prints and the worksheet page alike: a Real as the screens show it, a
// double with 7 significant digits laid out as a Real is, so that every
// figure reads alike, each with its unit.

#include <string>
#include <vector>

#include "uncertainty/request/analysis.h"
#include "uncertainty/reports/report_json.h"

namespace korvanex::uncertainty {

// 7 significant digits, as a Real is laid out (".04", "4.010073E+19");
// "none" for what is not finite.
std::string figure(double value);
using formulas::with_unit;
// The metric equivalent in brackets with a blank before it, " (30.48 m)",
// or nothing for a unit without one.
std::string metric(Real value, formulas::Unit unit);
// A value of a case in its own unit, with the metric equivalent in one of
// the calculations' units: "range .65 to .8, nominal .725", "100 ft (30.48
// m)", "normal, mean 18.3 m, sd .1 m; ...".
std::string value_text(const CaseValue& value);
// A share of the variance to a tenth of a percent: "12.5 %".
std::string share_text(double share);
// "menu items 1 and 7".
std::string items_text(const std::vector<int>& items);

// Every figure of step `step` of an analysis in those words, for the
// worksheets and the page to show: {"heading", "inputs": [{"name", "text"}],
// "warnings": [{"input", "text"}] (a calculation's own; a case's stand above
// its steps), "steps": [{"formula", "where", "with_values"}], "results": [{"name",
// "unit", "point", "index" (its place among the chain's results), "values"
// (the names of the values it depends on, the rows of its tables),
// "correlated" (whether the budget has a row of correlations), and with an
// uncertain value "range": {"text",
// "lowest_at", "highest_at", "lowest" and "highest" (each value's there, in
// order), "partial"}, "gum": {"u", "U", "budget": [{"input", "u",
// "sensitivity", "share", "fraction"}], the correlations a row of their own}
// or null, "tornado": [{"input", "low", "high", "at_low", "at_high"}] (each
// uncertain value's ends and the result at each, widest first), once they
// are worked out, and once Monte Carlo has run
// "monte_carlo": {"heading", "mean", "sd", "coverage", "interval",
// "shortest", "validation" (the line that says whether the GUM holds),
// "stability" (an adaptive run's line for the result, or "")} and
// "reported", the result as a report states it}]}. The values are named as a calculation of its own names its
// inputs, or as the case names them (a measurement by its name, a step's own
// value as STEP.INPUT).
enum class ValueNames : bool { calculation, case_values };
Json shown_json(const Analysis& analysis, std::size_t step, ValueNames naming);

}  // namespace korvanex::uncertainty
