#pragma once
// The words and figures of a worksheet, for the text `korvanex calc`
// prints and the worksheet page alike: a Real as the screens show it, a
// double with 7 significant digits, each with its unit.

#include <string>
#include <vector>

#include "uncertainty/analysis.h"
#include "uncertainty/report_json.h"

namespace korvanex::uncertainty {

// 7 significant digits; "none" for what is not finite.
std::string figure(double value);
// "46.83081 mph"; a number without a unit as it is.
std::string with_unit(std::string text, formulas::Unit unit);
// The metric equivalent in brackets with a blank before it, " (30.48 m)",
// or nothing for a unit without one.
std::string metric(Real value, formulas::Unit unit);
// "range .65 to .8, nominal .725", "100 ft (30.48 m)".
std::string input_text(const InputValue& input, formulas::Unit unit);
// "distance 100, drag .65".
std::string inputs_where(const formulas::Calculation& calculation, const std::vector<Real>& at);
// A share of the variance to a tenth of a percent: "12.5 %".
std::string share_text(double share);
// "menu items 1 and 7".
std::string items_text(const std::vector<int>& items);

// Every figure of an analysis in those words, for the page to show:
// {"heading", "inputs": [{"name", "text"}], "warnings": [{"input", "text"}], "steps": [{"formula", "where",
// "with_values"}], "results": [{"name", "unit", "point", and with an
// uncertain input "range": {"text", "lowest_at", "highest_at", "lowest" and
// "highest" (each input's value there, in order), "partial"},
// "gum": {"u", "U", "budget": [{"input", "u", "sensitivity", "share",
// "fraction"}]} or null, "tornado": [{"input", "low", "high", "at_low",
// "at_high"}] (each uncertain input's ends and the result at each, widest
// first), once they are worked out, and once Monte Carlo
// has run "monte_carlo": {"heading", "mean", "sd", "coverage", "interval",
// "shortest"}}]}.
Json shown_json(const Analysis& analysis);

}  // namespace korvanex::uncertainty
