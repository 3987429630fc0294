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
    // key (the break key, for example); the caller tests the break flag again.
    virtual std::optional<Key> wait_for_key() = 0;

    // Waits without reading keys: keys typed meanwhile stay typed ahead.
    virtual void sleep(std::chrono::microseconds duration) = 0;

    virtual void beep() = 0;
};

}  // namespace korvanex
