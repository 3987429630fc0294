#pragma once
// to_real: reads the number at the start of a text, as typed at a numeric
// answer or at the menu, and tells where the number ended.

#include <cstddef>
#include <string_view>

#include "numbers/real.h"

namespace korvanex {

// Numeric answers and menu texts round their large or long numbers differently.
enum class NumberSource { answer, menu };

struct Conversion {
    Real value;
    // Index of the first character after the number and the blanks, tabs and
    // line feeds behind it (the size of the text if nothing else follows).
    std::size_t end;
};

// Raises "Overflow" at `location` for a number too large for a Real (or a
// 16-bit & value).
Conversion to_real(std::string_view text, NumberSource source, ErrorLocation location);

}  // namespace korvanex
