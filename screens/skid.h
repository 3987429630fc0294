#pragma once
// Items 1, 7 and 8: speed from skids, drag factor from a test skid, and the
// distance of a skid.

#include "screens/flow.h"

namespace korvanex {

Task<ScreenEnding> skid_speed_screen(Console& console, WorkingValues& values, CaseRecord& record, const Title& title);
Task<ScreenEnding> test_skid_steps(Console& console, WorkingValues& values, CaseRecord& record);
Task<ScreenEnding> accident_skid_steps(Console& console, WorkingValues& values, CaseRecord& record);
Task<ScreenEnding> skid_distance_screen(Console& console, WorkingValues& values, CaseRecord& record, const Title& title);

}  // namespace korvanex
