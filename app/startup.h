#pragma once
// The program from start to end: the console set up, the title screen, the
// main menu, and the three endings (END, the break key, a fatal run-time
// error with its report).

#include "app/working_values.h"
#include "console/console.h"
#include "console/device.h"

namespace korvanex {

inline constexpr int exit_normal = 0;
inline constexpr int exit_fatal_error = 1;

// Runs the whole program on a device and returns the exit status.
int run_program(Device& device);

void title_screen(Console& console, WorkingValues& values);

// A pause of n counts, 0.5 ms each; no key is read meanwhile.
void delay_count(Console& console, WorkingValues& values, int n);

}  // namespace korvanex
