#pragma once
// A calculation with its uncertainty as an entry of the case record: the
// lines between the entry's head and its last line, in the record's form
// ("Label: text"), each figure as the worksheet shows it.

#include <string>

#include "uncertainty/request/analysis.h"

namespace korvanex::uncertainty {

// A single calculation's entry (`korvanex calc`): "Calculation: ...", an
// "Input: ..." line for each input with its distribution, unit and metric
// equivalent, the plausibility warnings, each formula in symbols and with
// the nominal values put in, and for each result its point, range, GUM,
// Monte Carlo (with the trials and seed) and the result as a report states
// it. A whole case's (`korvanex case`): its notes, its measurements with
// their sources, its correlations and warnings, then each step as a
// calculation, its results named STEP.RESULT. Every line ends in '\n'.
enum class EntryOf : bool { calculation, whole_case };
std::string record_entry_body(const Analysis& analysis, EntryOf entry);

}  // namespace korvanex::uncertainty
