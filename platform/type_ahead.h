#pragma once
// The terminal's own type-ahead: every byte the terminal sends is read the
// moment it arrives, whatever the program is doing, and kept with the time
// it came. Keys are told apart by those times, not by when the program reads
// them: an Esc that another byte follows within the escape delay starts a
// key's sequence (or an Alt combination), one followed later is Esc alone.
// The break key (Ctrl-C) is noted as it arrives and never queued as a key.

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "interfaces/key.h"
#include "platform/keyboard.h"

namespace korvanex {

class TypeAhead {
public:
    using Clock = std::chrono::steady_clock;

    struct Settings {
        std::vector<KeySequence> sequences;
        std::chrono::milliseconds escape_delay{25};
    };

    // What the bytes so far make at a given time.
    struct Next {
        std::optional<Key> key;
        // With no key: the time by which the bytes waiting will be told
        // (more may arrive before it); none when nothing waits at all.
        std::optional<Clock::time_point> decided_by;
    };

    explicit TypeAhead(Settings settings) : settings_(std::move(settings)) {}

    void arrive(std::span<const std::uint8_t> bytes, Clock::time_point at);
    bool break_pending() const { return break_pressed_; }
    // True once for one or more presses of the break key since last asked.
    bool take_break();
    // Takes the next key out of the type-ahead, if the bytes make one by `now`.
    Next next(Clock::time_point now);

private:
    struct Arrived {
        std::uint8_t byte;
        Clock::time_point at;
    };

    Next next_after_escape(Clock::time_point now);
    Next next_multibyte(Clock::time_point now);
    std::size_t attached_to_escape() const;
    std::vector<std::uint8_t> bytes(std::size_t from, std::size_t count) const;
    bool arrived_lately(std::size_t index, Clock::time_point now) const;
    Next undecided(std::size_t index) const;
    Next take(std::size_t count, Key key);

    Settings settings_;
    std::deque<Arrived> queue_;
    bool break_pressed_ = false;
};

}  // namespace korvanex
