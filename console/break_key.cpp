/*
 * Keeps the break key as one lock-free flag, so several presses before a take count as one.
 */
#include "console/break_key.h"

#include <atomic>

namespace korvanex {

namespace {
std::atomic<bool> break_flag{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the break flag is set from a signal handler");
}  // namespace

void press_break_key() noexcept { break_flag.store(true); }

// One atomic step, so a press cannot fall between the test and the clearing and be lost.
bool take_break_key() noexcept { return break_flag.exchange(false); }

}  // namespace korvanex
