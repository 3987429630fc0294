#pragma once
// The conversions of an answer line: a numeric answer must hold one number and
// nothing else but blanks; a text answer may be quoted and must not run into a
// comma. An unaccepted answer is an empty result ("?Redo from start").

#include <optional>
#include <string>
#include <string_view>

#include "numbers/real.h"

namespace korvanex {

// Raises the run-time error of to_real at `location` (the line input shows
// "Overflow").
std::optional<Real> convert_number_answer(std::string_view line, ErrorLocation location);

std::optional<std::string> convert_text_answer(std::string_view line);

// True when the number answer `typed` has exactly the value the screen shows
// for `value`: "0.75" and ".75" do, "76.129149" and 76.12915 do not, nor
// "1E-39" and 0.
bool shows_as_typed(std::string_view typed, Real value);

}  // namespace korvanex
