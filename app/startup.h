#pragma once
// The program from start to end: the console set up, the title screen, the
// main menu, and the three endings (END, the break key, a fatal run-time
// error with its report).

#include "console/console.h"
#include "interfaces/device.h"
#include "interfaces/task.h"
#include "screens/record.h"
#include "screens/working_values.h"

namespace korvanex {

inline constexpr int exit_normal = 0;
inline constexpr int exit_fatal_error = 1;

// The whole program on a device, to be started and resumed by it: its
// result is the exit status. A signal that ends the program (EndedBySignal,
// from the device) passes through once the record has its entry.
Task<int> run_program(Device& device, RecordSettings record = {});

Task<> title_screen(Console& console, WorkingValues& values);

}  // namespace korvanex
