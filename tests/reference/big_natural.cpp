/*
 * Does exact arithmetic on numbers held as 32-bit limbs, least significant first. Operations that
 * can grow ask resize for the widest possible result, work in 64-bit intermediates and then trim,
 * so that the top limb in use is nonzero again. The limbs above size_ stay zero, which lets
 * addition and subtraction read past the end of the shorter operand and keeps the defaulted
 * equality correct. Multiplication and shifts build a separate result and assign it last. divide
 * is made of shifts, comparisons and subtractions, and to_decimal of repeated divisions by ten.
 */
#include "tests/reference/big_natural.h"

#include <algorithm>
#include <stdexcept>

namespace korvanex::reference {

BigNatural::BigNatural(std::uint64_t value) {
    limbs_[0] = static_cast<std::uint32_t>(value);
    limbs_[1] = static_cast<std::uint32_t>(value >> 32);
    size_ = 2;
    // Leaves one limb for 5, two for 2^32 and none for 0, the form that is_zero and the comparison
    // expect.
    trim();
}

BigNatural BigNatural::power(std::uint32_t base, unsigned exponent) {
    BigNatural result = 1;
    for (unsigned i = 0; i < exponent; ++i) result *= base;
    return result;
}

void BigNatural::trim() {
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
}

// Makes room for `size` limbs; the new ones are zero.
void BigNatural::resize(std::size_t size) {
    // Thrown before anything changes, so the number keeps its value.
    if (size > capacity) throw std::length_error("natural number beyond 1024 bits");
    // When shrinking, this clears the dropped limbs too; stale ones would break equality and
    // low_64_bits.
    std::fill(limbs_.begin() + static_cast<std::ptrdiff_t>(std::min(size, size_)), limbs_.end(), 0);
    size_ = size;
}

int BigNatural::bit_length() const {
    if (size_ == 0) return 0;
    int bits = 32 * static_cast<int>(size_ - 1);
    // Limbs below the top count 32 bits each: 2^32 is stored as {0, 1} and gives 32 + 1 = 33.
    for (std::uint32_t top = limbs_[size_ - 1]; top != 0; top >>= 1) ++bits;
    return bits;
}

bool BigNatural::bit(int index) const {
    const auto limb = static_cast<std::size_t>(index / 32);
    return limb < size_ && ((limbs_[limb] >> (index % 32)) & 1) != 0;
}

BigNatural& BigNatural::operator+=(const BigNatural& other) {
    // A sum is at most one limb longer than its longer operand. That limb is claimed up front, so
    // an operand that fills all 32 limbs throws here.
    resize(std::max(size_, other.size_) + 1);
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < size_; ++i) {
        carry += static_cast<std::uint64_t>(limbs_[i]) + other.limbs_[i];
        limbs_[i] = static_cast<std::uint32_t>(carry);
        carry >>= 32;
    }
    trim();
    return *this;
}

BigNatural& BigNatural::operator-=(const BigNatural& other) {
    // With this ruled out first, no borrow can be left over after the top limb.
    if (*this < other) throw std::logic_error("negative natural number");
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < size_; ++i) {
        const std::int64_t difference = static_cast<std::int64_t>(limbs_[i]) - other.limbs_[i] - borrow;
        borrow = difference < 0 ? 1 : 0;
        // A negative difference takes 2^32 from the next limb. For 2^32 - 1, limb 0 gives -1 and
        // stores 4294967295, then limb 1 gives 1 - 0 - 1 = 0 and is trimmed away.
        limbs_[i] = static_cast<std::uint32_t>(difference + (borrow << 32));
    }
    trim();
    return *this;
}

BigNatural& BigNatural::operator*=(const BigNatural& other) {
    BigNatural product;
    product.resize(size_ + other.size_);
    for (std::size_t i = 0; i < size_; ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < other.size_; ++j) {
            // Cannot overflow: (2^32 - 1)^2 plus two further values of 2^32 - 1 is exactly 2^64 -
            // 1.
            carry += static_cast<std::uint64_t>(limbs_[i]) * other.limbs_[j] + product.limbs_[i + j];
            product.limbs_[i + j] = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        // Plain assignment is enough, because earlier rows reached only the limb below this one.
        product.limbs_[i + other.size_] = static_cast<std::uint32_t>(carry);
    }
    product.trim();
    return *this = product;
}

BigNatural& BigNatural::operator<<=(int bits) {
    // Zero takes no room however far it is shifted, so it must not reach the capacity check.
    if (is_zero()) return *this;
    const auto whole_limbs = static_cast<std::size_t>(bits / 32);
    const int rest = bits % 32;
    BigNatural shifted;
    shifted.resize(size_ + whole_limbs + 1);
    for (std::size_t i = 0; i < size_; ++i) {
        const std::uint64_t moved = static_cast<std::uint64_t>(limbs_[i]) << rest;
        // Each limb spreads over two: 0x80000001 << 4 puts 0x10 here and carries 0x8 into the next
        // limb, where OR joins it to that limb's own bits.
        shifted.limbs_[i + whole_limbs] |= static_cast<std::uint32_t>(moved);
        shifted.limbs_[i + whole_limbs + 1] |= static_cast<std::uint32_t>(moved >> 32);
    }
    shifted.trim();
    return *this = shifted;
}

BigNatural& BigNatural::operator>>=(int bits) {
    const auto whole_limbs = static_cast<std::size_t>(bits / 32);
    const int rest = bits % 32;
    BigNatural shifted;
    shifted.resize(size_ > whole_limbs ? size_ - whole_limbs : 0);
    for (std::size_t i = 0; i < shifted.size_; ++i) {
        std::uint64_t both = limbs_[i + whole_limbs];
        if (i + whole_limbs + 1 < size_) both |= static_cast<std::uint64_t>(limbs_[i + whole_limbs + 1]) << 32;
        shifted.limbs_[i] = static_cast<std::uint32_t>(both >> rest);
    }
    shifted.trim();
    return *this = shifted;
}

BigNatural::Division BigNatural::divide(const BigNatural& divisor) const {
    if (divisor.is_zero()) throw std::logic_error("division by zero");
    Division result{0, *this};
    // Subtract the divisor shifted to each quotient bit, highest first.
    for (int i = bit_length() - divisor.bit_length(); i >= 0; --i) {
        // For 13 / 5 the loop starts at i = 4 - 3 = 1: 10 fits, leaving 3 and quotient 2; at i =
        // 0, 5 does not fit, so the result is 2 remainder 3. A divisor with more bits than the
        // dividend skips the loop.
        const BigNatural shifted = divisor << i;
        if (result.remainder >= shifted) {
            result.remainder -= shifted;
            result.quotient += BigNatural(1) << i;
        }
    }
    return result;
}

std::uint64_t BigNatural::low_64_bits() const {
    return (static_cast<std::uint64_t>(limbs_[1]) << 32) | limbs_[0];
}

std::string BigNatural::to_decimal() const {
    if (is_zero()) return "0";
    std::string digits;
    // Yields the lowest digit first, 205 as 5, 0, 2, hence the reversal below.
    for (BigNatural rest = *this; !rest.is_zero();) {
        const Division step = rest.divide(10);
        digits.push_back(static_cast<char>('0' + step.remainder.low_64_bits()));
        rest = step.quotient;
    }
    std::reverse(digits.begin(), digits.end());
    return digits;
}

std::strong_ordering operator<=>(const BigNatural& a, const BigNatural& b) {
    // More limbs means a larger number only because both operands are trimmed.
    if (a.size_ != b.size_) return a.size_ <=> b.size_;
    for (std::size_t i = a.size_; i-- > 0;) {
        if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] <=> b.limbs_[i];
    }
    return std::strong_ordering::equal;
}

}  // namespace korvanex::reference
