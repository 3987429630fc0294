#pragma once
// Items 3 and 4: speed from a flip or vault, and speed from a fall.

#include "screens/flow.h"

namespace korvanex {

Task<ScreenEnding> flip_vault_screen(Console& console, WorkingValues& values, CaseRecord& record, const Title& title);
Task<ScreenEnding> fall_screen(Console& console, WorkingValues& values, CaseRecord& record, const Title& title);

}  // namespace korvanex
