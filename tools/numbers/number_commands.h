#pragma once
// The commands of the numbers tool: one command line in, one result line out.
// Values are written as hexadecimal floating constants (see hex_real.h).
//
//   display X            the display text between double quotes
//   answer TEXT          a numeric answer: a value, "redo" or "overflow"
//   menu TEXT            a menu text's value, or "error 6"
//   add|sub|mul|div X Y  a value, or "error CODE"
//   pow2 X, sqrt X       a value, or "error CODE"
//   round X              an integer, or "error 6"
//   nearest DECIMAL      the Real nearest to a decimal, or "error 6"
//
// TEXT is everything behind the one blank after the command word. A line
// that cannot be read, or a constant that is no Real, answers "invalid".

#include <string>
#include <string_view>

namespace korvanex {

std::string run_number_command(std::string_view line);

}  // namespace korvanex
