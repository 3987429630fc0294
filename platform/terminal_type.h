#pragma once
// Whether the terminal that TERM names can show the program at all: a known
// type that can place the cursor anywhere on the screen.

#include <optional>
#include <string>

namespace korvanex {

// Why the terminal on `descriptor` cannot be used, as one line; none if it can.
std::optional<std::string> terminal_type_problem(int descriptor);

}  // namespace korvanex
