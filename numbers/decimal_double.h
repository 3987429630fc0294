#pragma once
// The binary64 nearest a decimal number, read as C's strtod reads one,
// without the C library's reading of numbers: the program's exact
// arithmetic, so that the command line and the page take the same double.

#include <optional>
#include <string_view>

namespace korvanex {

struct DecimalDouble {
    double value;
    // Too large for a double (the value is infinite), or so small that it is
    // held below the normal doubles or as zero, as strtod's ERANGE says.
    bool out_of_range;
};

// The whole text must be [+-] digits [. [digits]] or [+-] . digits, then
// [eE [+-] digits]; rounded to nearest, ties to even. None for any other text.
std::optional<DecimalDouble> decimal_double(std::string_view text);

}  // namespace korvanex
