#pragma once
// Item 11: speed from crush damage by energy factors, with its two tables and
// its run-again loop.

#include "screens/flow.h"

namespace korvanex {

Task<ScreenEnding> crush_damage_screen(Console& console, WorkingValues& values, CaseRecord& record);

}  // namespace korvanex
