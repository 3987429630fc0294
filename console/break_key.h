#pragma once
// The break flag: set at any time by the break key (from a signal handler),
// tested and cleared by the line input before it takes each key.

namespace korvanex {

void press_break_key() noexcept;  // async-signal-safe
bool take_break_key() noexcept;   // true if the flag was set; clears it

}  // namespace korvanex
