#pragma once
// Items 3 and 4: speed from a flip or vault, and speed from a fall.

#include "app/screen_flow.h"

namespace korvanex {

BackToMenu flip_vault_screen(Console& console, WorkingValues& values);
BackToMenu fall_screen(Console& console, WorkingValues& values);

}  // namespace korvanex
