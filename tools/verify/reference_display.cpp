#include "tools/verify/reference_display.h"

#include <algorithm>
#include <vector>

#include "numbers/wide.h"

namespace korvanex::verify {

namespace {

// Unsigned integer of any size, least significant 32-bit limb first.
class BigInteger {
public:
    explicit BigInteger(std::uint32_t value) : limbs_{value} {}

    static BigInteger power(std::uint32_t base, int exponent) {
        BigInteger result(1);
        for (int i = 0; i < exponent; ++i) result.multiply(base);
        return result;
    }

    void multiply(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs_) {
            const std::uint64_t product = std::uint64_t(limb) * factor + carry;
            limb = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
    }

    void subtract(const BigInteger& other) {
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            std::int64_t difference = std::int64_t(limbs_[i]) - borrow;
            if (i < other.limbs_.size()) difference -= other.limbs_[i];
            borrow = difference < 0 ? 1 : 0;
            limbs_[i] = static_cast<std::uint32_t>(difference + (borrow << 32));
        }
        trim();
    }

    int bit_length() const {
        int bits = 32 * static_cast<int>(limbs_.size() - 1);
        for (std::uint32_t top = limbs_.back(); top != 0; top >>= 1) ++bits;
        return bits;
    }

    bool bit(int index) const {
        const std::size_t limb = static_cast<std::size_t>(index / 32);
        return limb < limbs_.size() && ((limbs_[limb] >> (index % 32)) & 1) != 0;
    }

    // 32 bits starting at `lowest` (bits below zero count as zero).
    std::uint32_t bits_from(int lowest) const {
        std::uint32_t result = 0;
        for (int i = 31; i >= 0; --i) result = (result << 1) | (lowest + i >= 0 && bit(lowest + i) ? 1 : 0);
        return result;
    }

    friend bool operator<=(const BigInteger& a, const BigInteger& b) {
        if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size();
        return !std::lexicographical_compare(b.limbs_.rbegin(), b.limbs_.rend(), a.limbs_.rbegin(),
                                             a.limbs_.rend());
    }

private:
    void trim() {
        while (limbs_.size() > 1 && limbs_.back() == 0) limbs_.pop_back();
    }
    std::vector<std::uint32_t> limbs_;
};

// Whether 10^(2j) <= 2^n, both sides as integers.
bool hundred_power_at_most(int j, int n) {
    if (j >= 0 && n >= 0) return BigInteger::power(100, j) <= BigInteger::power(2, n);
    if (j < 0 && n < 0) return BigInteger::power(2, -n) <= BigInteger::power(100, -j);
    return j < 0;
}

// k = 45 - floor((E + 124.5) * log10 2), where the floor is the largest j
// with 10^j <= 2^(E + 124.5), that is 10^(2j) <= 2^(2E + 249).
int scale_k(int exponent) {
    const int n = 2 * exponent + 249;
    int j = -10;
    while (hundred_power_at_most(j + 1, n)) ++j;
    return 45 - j;
}

ExponentScale positive_power(int k) {
    const BigInteger power = BigInteger::power(10, k);
    const int bits = power.bit_length();
    return {k, power.bits_from(bits - 32), bits};
}

// 10^k for k < 0 by binary long division of 1 by 10^-k, one quotient bit at a time,
// until 32 bits after the leading one are known.
ExponentScale negative_power(int k) {
    const BigInteger divisor = BigInteger::power(10, -k);
    BigInteger remainder(1);
    std::uint32_t quotient = 0;
    int position = 0;  // the quotient bit just formed has the value 2^-position
    while ((quotient >> 31) == 0) {
        remainder.multiply(2);
        ++position;
        const bool one = divisor <= remainder;
        if (one) remainder.subtract(divisor);
        quotient = (quotient << 1) | (one ? 1 : 0);
    }
    // quotient * 2^-position = (quotient / 2^32) * 2^(32 - position)
    return {k, quotient, 32 - position};
}

std::string two_digits(int value) { return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)}; }

// The decimal digits rounded half up to seven, by looking at the eighth alone.
void round_to_seven_digits(std::string& digits, int& exponent) {
    if (digits.size() <= 7) return;
    const bool up = digits[7] >= '5';
    exponent += static_cast<int>(digits.size()) - 7;
    digits.resize(7);
    if (!up) return;
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i > 0) {
        ++digits[i - 1];
    } else {
        digits = "1000000";
        ++exponent;
    }
}

std::string layout(const std::string& digits, int exponent) {
    const int count = static_cast<int>(digits.size());
    const int before_point = exponent + count;
    if (exponent >= -7 && before_point <= 7) {
        if (before_point >= count) return digits + std::string(static_cast<std::size_t>(before_point - count), '0');
        if (before_point >= 1) return digits.substr(0, before_point) + "." + digits.substr(before_point);
        return "." + std::string(static_cast<std::size_t>(-before_point), '0') + digits;
    }
    const int power = exponent + count - 1;
    std::string text = digits.substr(0, 1);
    if (count > 1) text += "." + digits.substr(1);
    return text + "E" + (power < 0 ? "-" : "+") + two_digits(power < 0 ? -power : power);
}

}  // namespace

ExponentScale scale_of_exponent(int exponent) {
    const int k = scale_k(exponent);
    return k >= 0 ? positive_power(k) : negative_power(k);
}

ReferenceDisplay reference_display(std::uint32_t significand, int exponent, const ExponentScale& scale) {
    const std::uint32_t t = scale.first_32;
    // The three upper bytes of t times m; its lowest 16 bits are those of
    // (t2 * 2^8 + t1) * m01, since t3 only adds multiples of 2^16.
    const Wide upper = Wide(t >> 8) * significand;
    Wide q = upper >> 16;
    if ((upper & 0xffff) != 0) q |= 1;
    q += (Wide(t & 0xff) * (significand >> 16)) >> 8;

    const int shift = ((exponent + scale.binary_exponent) % 8 + 8) % 8;
    const Wide v = q << shift;
    std::uint64_t n = static_cast<std::uint64_t>(v / 256);
    const unsigned r = static_cast<unsigned>(v % 256);
    if (r > 128 || (r == 128 && n % 2 == 1)) ++n;

    std::string digits = std::to_string(n);
    int decimal_exponent = -scale.k;
    round_to_seven_digits(digits, decimal_exponent);
    const int last_place = decimal_exponent + static_cast<int>(digits.size()) - 7;
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
        ++decimal_exponent;
    }
    return {" " + layout(digits, decimal_exponent), last_place};
}

}  // namespace korvanex::verify
