// Between 2^-126 and 2^127 a Real and an IEEE binary32 float round alike, so
// the hardware's float arithmetic is an independent reference there.
#include "numbers/real.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>

namespace korvanex {
namespace {

// Applies to each operation separately; the check on the number of compared samples is a fraction
// of it.
constexpr int samples_per_operation = 1'000'000;

// The upper bound is 2^127, where Reals end, although a float goes on to 2^128. Below 2^-126
// floats lose low bits that a Real keeps. Zero, infinity and NaN fail these comparisons too, so
// results of that kind are left out.
bool in_common_range(float value) {
    const float magnitude = std::fabs(value);
    return magnitude >= 0x1p-126f && magnitude < 0x1p127f;
}

// Draws operands from the bits of a generator with a constant seed, so a failing pair turns up
// again on the next run with the same library.
class RandomFloats {
public:
    // A float with a random sign and significand, its binary exponent
    // between -126 and 126 (the normal floats below 2^127).
    float any() { return with_exponent(exponent_(engine_)); }

    // A float whose exponent lies within 30 of `near`'s, so that sums
    // cancel and round in every way.
    float close_to(float near) {
        // The clamp keeps the sum of exponent and spread among the normal floats that also fit a
        // Real; near 2^126 it could otherwise reach 2^156.
        const int exponent = std::ilogb(near) + spread_(engine_);
        return with_exponent(std::clamp(exponent, -126, 126));
    }

    bool coin() { return (engine_() & 1) != 0; }

private:
    // Puts sign, exponent and fraction straight into the bits of a float, so significands are
    // spread evenly. The exponent must lie between -126 and 126, which gives a stored exponent
    // from 1 to 253 and so rules out denormals and infinity. Exponent 0 with fraction 0 is stored
    // as 127 << 23, which is 1.0.
    float with_exponent(int exponent) {
        const std::uint32_t sign = static_cast<std::uint32_t>(engine_() & 1) << 31;
        const std::uint32_t fraction = static_cast<std::uint32_t>(engine_()) & 0x7fffffu;
        const std::uint32_t biased = static_cast<std::uint32_t>(exponent + 127) << 23;
        return __builtin_bit_cast(float, sign | biased | fraction);
    }

    std::mt19937_64 engine_{20240611};
    std::uniform_int_distribution<int> exponent_{-126, 126};
    std::uniform_int_distribution<int> spread_{-30, 30};
};

// Relies on the value having an exact Real; the floats drawn above do, with 24 significant bits
// and a magnitude below 2^127.
Real as_real(float value) { return Real::exactly(value).value(); }

// Samples whose float result lay in the common range, and how many of those the Real result
// missed.
struct Agreement {
    int compared = 0;
    int differing = 0;
};

using FloatOperation = std::function<float(float, float)>;
using RealOperation = std::function<Real(Real, Real)>;

Agreement compare_binary(const FloatOperation& with_floats, const RealOperation& with_reals,
                         bool close_operands) {
    RandomFloats random;
    Agreement agreement;
    for (int i = 0; i < samples_per_operation; ++i) {
        const float a = random.any();
        // About half the pairs are close when that is asked for. Without it, the coin isn't drawn
        // and both operands are independent.
        const float b = close_operands && random.coin() ? random.close_to(a) : random.any();
        const float expected = with_floats(a, b);
        // Skipped before the Real operation runs, since a result of 2^127 or more would raise an
        // overflow error there and end the test.
        if (!in_common_range(expected)) continue;
        ++agreement.compared;
        // Both sides convert to double without rounding, so equality here means the same value
        // exactly.
        if (with_reals(as_real(a), as_real(b)).to_double() != static_cast<double>(expected)) {
            ++agreement.differing;
            // Only the first five differing pairs are printed, in hexadecimal so that their bits
            // can be copied exactly; counting goes on to the end.
            if (agreement.differing <= 5) ADD_FAILURE() << std::hexfloat << a << " and " << b;
        }
    }
    return agreement;
}

void expect_agreement(const FloatOperation& with_floats, const RealOperation& with_reals,
                      bool close_operands) {
    const Agreement agreement = compare_binary(with_floats, with_reals, close_operands);
    // Guards against an empty success: if nearly all results fell outside the range, zero
    // differences would prove little.
    EXPECT_GT(agreement.compared, samples_per_operation / 3);
    EXPECT_EQ(agreement.differing, 0) << "of " << agreement.compared;
}

// Asks for close operands because independent exponents are often so far apart that the smaller
// operand vanishes and the sum is just the larger one.
TEST(FloatAgreement, Addition) {
    expect_agreement(std::plus<float>(), [](Real a, Real b) { return (a + b).at({}); }, true);
}

TEST(FloatAgreement, Subtraction) {
    expect_agreement(std::minus<float>(), [](Real a, Real b) { return (a - b).at({}); }, true);
}

// Independent operands are enough here, as the rounding of a product depends on the significands
// and not on how close the exponents are.
TEST(FloatAgreement, Multiplication) {
    expect_agreement(std::multiplies<float>(), [](Real a, Real b) { return (a * b).at({}); }, false);
}

TEST(FloatAgreement, Division) {
    expect_agreement(std::divides<float>(), [](Real a, Real b) { return (a / b).at({}); }, false);
}

// The operand is made positive because a negative root raises an error. No range check is needed:
// the root of a value from 2^-126 up to 2^127 lies well inside the common range, so every sample
// counts.
TEST(FloatAgreement, SquareRoot) {
    RandomFloats random;
    int differing = 0;
    for (int i = 0; i < samples_per_operation; ++i) {
        const float a = std::fabs(random.any());
        if (square_root(as_real(a)).at({}).to_double() != static_cast<double>(std::sqrt(a))) {
            ++differing;
            if (differing <= 5) ADD_FAILURE() << std::hexfloat << a;
        }
    }
    EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace korvanex
