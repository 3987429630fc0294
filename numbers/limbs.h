#pragma once
// Natural numbers of any size in 32-bit limbs, least significant first, for
// the exact conversions between decimal text and binary64.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvanex::limbs {

using Limbs = std::vector<std::uint32_t>;

inline bool is_zero(const Limbs& n) {
    return std::all_of(n.begin(), n.end(), [](std::uint32_t limb) { return limb == 0; });
}

// n = n * factor + carry, as it grows.
inline void multiply_add(Limbs& n, std::uint32_t factor, std::uint32_t carry) {
    for (std::uint32_t& limb : n) {
        const std::uint64_t product = std::uint64_t{limb} * factor + carry;
        limb = static_cast<std::uint32_t>(product);
        carry = static_cast<std::uint32_t>(product >> 32);
    }
    if (carry != 0) n.push_back(carry);
}

// n = n / 10; the remainder.
inline std::uint32_t divide_by_ten(Limbs& n) {
    std::uint64_t remainder = 0;
    for (auto limb = n.rbegin(); limb != n.rend(); ++limb) {
        const std::uint64_t part = remainder << 32 | *limb;
        *limb = static_cast<std::uint32_t>(part / 10);
        remainder = part % 10;
    }
    return static_cast<std::uint32_t>(remainder);
}

}  // namespace korvanex::limbs
