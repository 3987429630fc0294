#pragma once
// Items 5, 9 and 10: combined speed of two to four components, and the speed
// unit conversions.

#include "screens/flow.h"

namespace korvanex {

Task<ScreenEnding> combined_speed_screen(Console& console, WorkingValues& values, CaseRecord& record, const Title& title);
Task<ScreenEnding> mph_to_fps_screen(Console& console, WorkingValues& values, CaseRecord& record, const Title& title);
Task<ScreenEnding> fps_to_mph_screen(Console& console, WorkingValues& values, CaseRecord& record, const Title& title);

}  // namespace korvanex
