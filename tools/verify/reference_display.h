#pragma once
// A second, independent route to the display text of a positive Real, for the
// exhaustive check: the scale and the power of ten worked out with a plain
// big integer at run time, the product in 128-bit arithmetic, and the digit
// rules applied to a decimal string.

#include <cstdint>
#include <string>

namespace korvanex::verify {

// Everything the conversion needs that depends on the binary exponent alone.
struct ExponentScale {
    int k;                   // |x| * 10^k lies between 10^7 and 10^9
    std::uint32_t first_32;  // the first 32 bits of 10^k, cut off
    int binary_exponent;     // 10^k = first_32 * 2^(binary_exponent - 32)
};

ExponentScale scale_of_exponent(int exponent);

struct ReferenceDisplay {
    std::string text;
    int last_place;  // decimal exponent of the seventh significant digit
};

// The text of (significand / 2^24) * 2^exponent.
ReferenceDisplay reference_display(std::uint32_t significand, int exponent, const ExponentScale& scale);

}  // namespace korvanex::verify
