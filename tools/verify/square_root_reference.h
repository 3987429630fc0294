#pragma once
// The square root of a positive Real rounded to 24 bits with integers only,
// as the reference for the exhaustive check.

#include <cstdint>

namespace korvanex::verify {

// sqrt((significand / 2^24) * 2^exponent), rounded to nearest, as a double.
double reference_square_root(std::uint32_t significand, int exponent);

}  // namespace korvanex::verify
