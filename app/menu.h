#pragma once
// The main menu: F10 types "END", then pass after pass the menu of the twelve
// formulas, the selection and the dispatch. Returns when the answer is "END"
// or "end", with the screen cleared.

#include "console/console.h"
#include "screens/working_values.h"

namespace korvanex {

void main_menu(Console& console, WorkingValues& values);

}  // namespace korvanex
