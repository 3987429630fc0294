#pragma once
// Small steps that several calculation screens share: a run of empty lines
// and the test of a Y/N answer.

#include <string_view>

#include "console/console.h"

namespace korvanex {

void blank_lines(Console& console, int count);

// Exactly "Y" or "N": the case and the length count.
bool is_y_or_n(std::string_view answer);

}  // namespace korvanex
