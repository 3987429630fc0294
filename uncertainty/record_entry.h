#pragma once
// A calculation with its uncertainty as an entry of the case record: the
// lines between the entry's head and its last line, in the record's form
// ("Label: text"), each figure as the worksheet shows it.

#include <string>

#include "uncertainty/analysis.h"

namespace korvanex::uncertainty {

// "Calculation: ...", an "Input: ..." line for each input with its
// distribution, unit and metric equivalent, the plausibility warnings, each
// formula in symbols and with the nominal values put in, and for each result
// its point, range, GUM, Monte Carlo (with the trials and seed) and the
// result as a report states it; every line ends in '\n'.
std::string record_entry_body(const Analysis& analysis);

}  // namespace korvanex::uncertainty
