#pragma once
// The main menu: F10 types "END", then pass after pass the menu of the twelve
// formulas, the selection and the dispatch, each screen awaited in turn.
// Returns when the answer is "END" or "end", with the screen cleared. Each
// screen run is a calculation of the case record.

#include "console/console.h"
#include "screens/record.h"
#include "screens/working_values.h"

namespace korvanex {

Task<> main_menu(Console& console, WorkingValues& values, CaseRecord& record);

}  // namespace korvanex
