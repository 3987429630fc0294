#pragma once
// Items 5, 9 and 10: combined speed of two to four components, and the speed
// unit conversions.

#include "app/screen_flow.h"

namespace korvanex {

BackToMenu combined_speed_screen(Console& console, WorkingValues& values);
BackToMenu mph_to_fps_screen(Console& console, WorkingValues& values);
BackToMenu fps_to_mph_screen(Console& console, WorkingValues& values);

}  // namespace korvanex
