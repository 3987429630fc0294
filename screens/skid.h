#pragma once
// Items 1, 7 and 8: speed from skids, drag factor from a test skid, and the
// distance of a skid.

#include "app/screen_flow.h"

namespace korvanex {

BackToMenu skid_speed_screen(Console& console, WorkingValues& values);
BackToMenu test_skid_steps(Console& console, WorkingValues& values);
BackToMenu accident_skid_steps(Console& console, WorkingValues& values);
BackToMenu skid_distance_screen(Console& console, WorkingValues& values);

}  // namespace korvanex
