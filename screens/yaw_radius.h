#pragma once
// Items 2 and 6: speed from yaw, and the radius of a curve from chord and
// middle ordinate.

#include "app/screen_flow.h"

namespace korvanex {

BackToMenu yaw_speed_screen(Console& console, WorkingValues& values);
BackToMenu curve_radius_steps(Console& console, WorkingValues& values);
BackToMenu radius_question_steps(Console& console, WorkingValues& values);

}  // namespace korvanex
