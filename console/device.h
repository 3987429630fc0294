#pragma once
// What the console needs from the machine it runs on: a place to show the
// grid, a keyboard, a clock and a bell. The terminal front end and the
// scripted test double are the two implementations.

#include <chrono>
#include <optional>

#include "console/key.h"

namespace korvanex {

class Screen;

class Device {
public:
    virtual ~Device() = default;

    // Shows the grid, its border and its cursor as they stand now. The console
    // calls it before it waits (for a key or a pause) and at the end of the run.
    virtual void present(const Screen& screen) = 0;

    // Waits for the next key. An empty result means the wait ended without a
    // key (the break key, for example); the caller tests take_break again.
    virtual std::optional<Key> wait_for_key() = 0;

    // The break key is not a key. A front end notes it the moment it arrives,
    // whatever the program is doing (waiting for a key, pausing, drawing) and
    // however many keys were typed ahead of it, and a wait for a key ends at
    // once. The console asks before it takes each key, so a break pressed
    // behind typed-ahead keys ends the program before they are read.
    // True once for a press, or for several before the console asked.
    virtual bool take_break() = 0;

    // Waits without reading keys: keys typed meanwhile stay typed ahead.
    virtual void sleep(std::chrono::microseconds duration) = 0;

    virtual void beep() = 0;
};

}  // namespace korvanex
