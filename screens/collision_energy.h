#pragma once
// Item 12: speed of the suspect vehicle from the energy spent after a
// two-vehicle collision.

#include "app/screen_flow.h"

namespace korvanex {

BackToMenu collision_energy_screen(Console& console, WorkingValues& values);

}  // namespace korvanex
