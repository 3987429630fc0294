#include "tools/verify/square_root_reference.h"

#include <cmath>

namespace korvanex::verify {

namespace {

std::uint64_t integer_square_root(std::uint64_t n) {
    auto root = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)));
    while (root * root > n) --root;
    while ((root + 1) * (root + 1) <= n) ++root;
    return root;
}

}  // namespace

double reference_square_root(std::uint32_t significand, int exponent) {
    // x = m * 2^(E - 24) = (m * 2^shift) * 2^(E - 24 - shift) with an even
    // power of two and m * 2^shift between 2^46 and 2^48, whose integer root
    // has exactly 24 bits.
    const int shift = (exponent - 24 - 23) % 2 == 0 ? 23 : 24;
    const std::uint64_t widened = std::uint64_t(significand) << shift;
    std::uint64_t root = integer_square_root(widened);
    // Nearest: up when sqrt(widened) > root + 1/2, that is when
    // widened > root^2 + root + 1/4; a tie cannot occur.
    if (widened - root * root > root) ++root;
    return std::ldexp(static_cast<double>(root), (exponent - 24 - shift) / 2);
}

}  // namespace korvanex::verify
