/*
 * Does exact arithmetic on natural numbers of any length, held as 32-bit limbs with the lowest
 * first. Zero has no limbs, and no number keeps a zero limb at its top: the operations that can
 * leave one end in trim, and bit_length and the comparison rely on it. Division is built from the
 * shift, comparison and subtraction, and the decimal text from repeated division.
 */
#include "big_natural.h"

#include <algorithm>
#include <stdexcept>

namespace korvanex::reference {

// 2^32 + 5 becomes the limbs 5, 1; zero adds none.
BigNatural::BigNatural(std::uint64_t value) {
    for (; value != 0; value >>= 32) limbs_.push_back(static_cast<std::uint32_t>(value));
}

BigNatural BigNatural::power(std::uint32_t base, unsigned exponent) {
    BigNatural result = 1;
    for (unsigned i = 0; i < exponent; ++i) result *= base;
    return result;
}

void BigNatural::trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
}

// Full limbs below the top one count 32 bits each, the top one only up to its highest set bit: the
// limbs 5, 1 give 32 + 1 = 33.
int BigNatural::bit_length() const {
    if (limbs_.empty()) return 0;
    int bits = 32 * static_cast<int>(limbs_.size() - 1);
    for (std::uint32_t top = limbs_.back(); top != 0; top >>= 1) ++bits;
    return bits;
}

// Bits above the top limb read as 0; the index must not be negative.
bool BigNatural::bit(int index) const {
    const auto limb = static_cast<std::size_t>(index / 32);
    return limb < limbs_.size() && ((limbs_[limb] >> (index % 32)) & 1) != 0;
}

BigNatural& BigNatural::operator+=(const BigNatural& other) {
    // One limb more than the longer number has room for the last carry. Both limbs are read before
    // one is written, so a number can be added to itself.
    limbs_.resize(std::max(limbs_.size(), other.limbs_.size()) + 1, 0);
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
        carry += limbs_[i];
        if (i < other.limbs_.size()) carry += other.limbs_[i];
        limbs_[i] = static_cast<std::uint32_t>(carry);
        carry >>= 32;
    }
    trim();
    return *this;
}

BigNatural& BigNatural::operator-=(const BigNatural& other) {
    // Tested before any limb changes, so a throw leaves the number as it was, and the loop cannot
    // end with a borrow left over.
    if (*this < other) throw std::logic_error("negative natural number");
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
        std::int64_t difference = static_cast<std::int64_t>(limbs_[i]) - borrow;
        if (i < other.limbs_.size()) difference -= other.limbs_[i];
        borrow = difference < 0 ? 1 : 0;
        // A negative difference borrows 2^32 from the next limb: 0 − 1 is stored as 4294967295
        // with a borrow of 1.
        limbs_[i] = static_cast<std::uint32_t>(difference + (borrow << 32));
    }
    trim();
    return *this;
}

BigNatural& BigNatural::operator*=(const BigNatural& other) {
    // A separate vector, because the limbs of both factors are still read while the product grows,
    // also when they are the same number.
    std::vector<std::uint32_t> product(limbs_.size() + other.limbs_.size(), 0);
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < other.limbs_.size(); ++j) {
            // At its largest this is (2^32 − 1)^2 + 2 × (2^32 − 1) = 2^64 − 1, which just fits.
            carry += static_cast<std::uint64_t>(limbs_[i]) * other.limbs_[j] + product[i + j];
            product[i + j] = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        // Earlier rows end below this limb, so the carry is stored, not added.
        product[i + other.limbs_.size()] = static_cast<std::uint32_t>(carry);
    }
    limbs_ = std::move(product);
    trim();
    return *this;
}

BigNatural& BigNatural::operator<<=(int bits) {
    if (is_zero()) return *this;
    const auto whole_limbs = static_cast<std::size_t>(bits / 32);
    const int rest = bits % 32;
    std::vector<std::uint32_t> shifted(limbs_.size() + whole_limbs + 1, 0);
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
        // Widened first, so that the bits pushed out of the limb stay in the upper half for the
        // next one.
        const std::uint64_t moved = static_cast<std::uint64_t>(limbs_[i]) << rest;
        shifted[i + whole_limbs] |= static_cast<std::uint32_t>(moved);
        shifted[i + whole_limbs + 1] |= static_cast<std::uint32_t>(moved >> 32);
    }
    limbs_ = std::move(shifted);
    trim();
    return *this;
}

BigNatural& BigNatural::operator>>=(int bits) {
    const auto whole_limbs = static_cast<std::size_t>(bits / 32);
    const int rest = bits % 32;
    // A shift past the top limb leaves no limbs, which is zero.
    std::vector<std::uint32_t> shifted(limbs_.size() > whole_limbs ? limbs_.size() - whole_limbs : 0, 0);
    for (std::size_t i = 0; i < shifted.size(); ++i) {
        // The limb above supplies the bits that move down. Joining the two in 64 bits also covers
        // a rest of 0, where a separate shift by 32 would be undefined.
        std::uint64_t both = limbs_[i + whole_limbs];
        if (i + whole_limbs + 1 < limbs_.size()) both |= static_cast<std::uint64_t>(limbs_[i + whole_limbs + 1]) << 32;
        shifted[i] = static_cast<std::uint32_t>(both >> rest);
    }
    limbs_ = std::move(shifted);
    trim();
    return *this;
}

// Long division in binary, from the top bit down. The remainder is below the divisor after each
// step, so one subtraction is enough. For 13 / 5 the remainder runs 1, 3, 6 − 5 = 1, 3 and the
// quotient ends as binary 10, which is 2.
BigNatural::Division BigNatural::divide(const BigNatural& divisor) const {
    if (divisor.is_zero()) throw std::logic_error("division by zero");
    Division result;
    for (int i = bit_length() - 1; i >= 0; --i) {
        result.remainder <<= 1;
        if (bit(i)) result.remainder += 1;
        result.quotient <<= 1;
        if (result.remainder >= divisor) {
            result.remainder -= divisor;
            result.quotient += 1;
        }
    }
    return result;
}

std::uint64_t BigNatural::low_64_bits() const {
    std::uint64_t value = 0;
    // Limbs above the second are ignored, so a longer number is taken modulo 2^64.
    for (std::size_t i = std::min<std::size_t>(limbs_.size(), 2); i-- > 0;) value = (value << 32) | limbs_[i];
    return value;
}

std::string BigNatural::to_decimal() const {
    // The loop below would give zero no digits at all.
    if (is_zero()) return "0";
    std::string digits;
    for (BigNatural rest = *this; !rest.is_zero();) {
        const Division step = rest.divide(10);
        digits.push_back(static_cast<char>('0' + step.remainder.low_64_bits()));
        rest = step.quotient;
    }
    std::reverse(digits.begin(), digits.end());
    return digits;
}

std::strong_ordering operator<=>(const BigNatural& a, const BigNatural& b) {
    // With no zero limbs at the top, the longer number is the larger.
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() <=> b.limbs_.size();
    for (std::size_t i = a.limbs_.size(); i-- > 0;) {
        if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] <=> b.limbs_[i];
    }
    return std::strong_ordering::equal;
}

}  // namespace korvanex::reference
