#pragma once
// Item 12: speed of the suspect vehicle from the energy spent after a
// two-vehicle collision.

#include "screens/flow.h"

namespace korvanex {

Task<ScreenEnding> collision_energy_screen(Console& console, WorkingValues& values, CaseRecord& record);

}  // namespace korvanex
