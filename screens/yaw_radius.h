#pragma once
// Items 2 and 6: speed from yaw, and the radius of a curve from chord and
// middle ordinate.

#include "screens/flow.h"

namespace korvanex {

Task<ScreenEnding> yaw_speed_screen(Console& console, WorkingValues& values, CaseRecord& record, const Title& title);
Task<ScreenEnding> curve_radius_steps(Console& console, WorkingValues& values, CaseRecord& record);
Task<ScreenEnding> radius_question_steps(Console& console, WorkingValues& values, CaseRecord& record);

}  // namespace korvanex
