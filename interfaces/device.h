#pragma once
// What the console needs from the machine it runs on: a place to show the
// grid, a keyboard, a clock and a bell. The terminal front end and the
// scripted test double are the two implementations.

#include <chrono>
#include <cstdint>
#include <optional>

#include "interfaces/key.h"

namespace korvanex {

class Screen;

// What the question now asked takes: a number, the menu's choice (an item's
// number, or END) or any text.
enum class AnswerKind : std::uint8_t { number, menu_choice, text };

class Device {
public:
    virtual ~Device() = default;

    // Shows the grid, its border and its cursor as they stand now. The console
    // calls it before it waits (for a key or a pause) and at the end of the run.
    virtual void present(const Screen& screen) = 0;

    // Waits for the next key. An empty result means the wait ended without a
    // key (the break key, for example); the caller tests take_break again.
    virtual std::optional<Key> wait_for_key() = 0;

    // The break key is not a key. A front end reads its input as it arrives,
    // whatever the program is doing (waiting for a key, pausing, drawing),
    // into a type-ahead of its own, and notes a break the moment it arrives,
    // however many keys were typed ahead of it. The break is never queued as
    // a key: while one is noted, wait_for_key returns empty at once, with
    // keys still typed ahead. The console asks before it takes each key, so a
    // break pressed behind typed-ahead keys ends the program before any of
    // them is read. True once for a press, or for several before the console
    // asked.
    virtual bool take_break() = 0;

    // Waits without taking keys: keys typed meanwhile stay typed ahead (a
    // front end still reads them in as they arrive, so that a break among
    // them is noted and each key is told apart by when it came).
    virtual void sleep(std::chrono::microseconds duration) = 0;

    virtual void beep() = 0;

    // Told as each question is asked, before its answer is read, so that a
    // front end may offer a fitting keyboard (a page's number pad on a
    // tablet). A front end with no use for it leaves it as it is.
    virtual void asking(AnswerKind /*kind*/) {}
};

}  // namespace korvanex
