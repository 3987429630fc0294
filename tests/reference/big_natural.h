#pragma once
// Natural numbers of up to 1024 bits, for the exact reference arithmetic of
// the fuzz targets and the agreement tests (whose numbers stay below 600
// bits). Plain schoolbook algorithms on 32-bit limbs, simple enough to check
// by reading; the limbs live in the object, so nothing is allocated.

#include <compare>
#include <cstdint>
#include <array>
#include <string>

namespace korvanex::reference {

class BigNatural {
public:
    BigNatural() = default;
    BigNatural(std::uint64_t value);  // NOLINT: a natural number is one

    static BigNatural power(std::uint32_t base, unsigned exponent);

    bool is_zero() const { return size_ == 0; }
    int bit_length() const;
    bool bit(int index) const;

    BigNatural& operator+=(const BigNatural& other);
    BigNatural& operator-=(const BigNatural& other);  // requires other <= *this
    BigNatural& operator*=(const BigNatural& other);
    BigNatural& operator<<=(int bits);
    BigNatural& operator>>=(int bits);

    friend BigNatural operator+(BigNatural a, const BigNatural& b) { return a += b; }
    friend BigNatural operator-(BigNatural a, const BigNatural& b) { return a -= b; }
    friend BigNatural operator*(BigNatural a, const BigNatural& b) { return a *= b; }
    friend BigNatural operator<<(BigNatural a, int bits) { return a <<= bits; }
    friend BigNatural operator>>(BigNatural a, int bits) { return a >>= bits; }

    // Quotient and remainder, bit by bit.
    struct Division;
    Division divide(const BigNatural& divisor) const;

    std::uint64_t low_64_bits() const;
    std::string to_decimal() const;

    friend std::strong_ordering operator<=>(const BigNatural& a, const BigNatural& b);
    friend bool operator==(const BigNatural& a, const BigNatural& b) = default;

private:
    static constexpr std::size_t capacity = 32;

    void trim();
    void resize(std::size_t size);

    std::array<std::uint32_t, capacity> limbs_{};  // least significant first; zero from size_ on
    std::size_t size_ = 0;                         // no leading zero limbs
};

struct BigNatural::Division {
    BigNatural quotient;
    BigNatural remainder;
};

}  // namespace korvanex::reference
