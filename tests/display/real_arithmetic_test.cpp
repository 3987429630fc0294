/*
 * Pins down the arithmetic of Real: 24-bit rounding with ties to even, one unsigned zero, a range
 * from 2^-128 to just below 2^127, and errors where no result exists. An operation returns a
 * RealResult, and the Real or the error only comes out when that is given an address; the helper
 * value does so with an empty one. Expected values come from decimal literals or, where single
 * bits matter, from exact with hexadecimal constants. The last part covers rounding to 16-bit
 * integers and the address that an error reports.
 */
#include "numbers/display.h"
#include "numbers/real.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace korvanex {
namespace {

using namespace literals;

// For constants that a Real can hold without rounding; the test depends on that, because an
// inexact constant has no value to return.
Real exact(double value) { return Real::exactly(value).value(); }

// The Real an operation gives where no address matters.
Real value(RealResult result) { return result.at({}); }

// An empty result means that the operation raised no error; other types of exception pass through.
std::optional<RuntimeError> error_of(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const RuntimeError& error) {
        return error;
    }
    return std::nullopt;
}

void expect_error(ErrorCode code, const std::function<void()>& operation) {
    const std::optional<RuntimeError> error = error_of(operation);
    // ASSERT leaves only this helper, so a test with several expectations goes on to the next one.
    ASSERT_TRUE(error.has_value()) << "no error raised";
    EXPECT_EQ(error->code(), code) << error->what();
}

// The same comparison fails in double arithmetic; at 24 bits the rounded sum meets the nearest
// Real to 0.3.
TEST(RealArithmetic, DecimalSumIsTheNearestReal) {
    const Real sum = value(0.1_r + 0.2_r);
    EXPECT_EQ(sum, 0.3_r);
    EXPECT_EQ(real_to_text(sum), " .3");
}

// The third is rounded up, and three times it is 1 + 2^-25. The next Real above 1 is 1 + 2^-23, so
// the product rounds back to 1.
TEST(RealArithmetic, ThirdTimesThreeIsExactlyOne) { EXPECT_EQ(value(value(1_r / 3_r) * 3_r), 1_r); }

// From 2^24 on, Reals are 2 apart, so an odd sum is a tie. 16777217 goes down to 16777216 and
// 16777219 goes up to 16777220, each time to the neighbour with the even significand. Below 1 the
// step is 2^-24: 1 - 2^-25 is a tie that goes to 1, and 1 - 1.5 * 2^-24 is one that goes to 1 -
// 2^-23.
TEST(RealArithmetic, SumsRoundHalfwayCasesToEven) {
    EXPECT_EQ(value(16777216_r + 1_r), 16777216_r);
    EXPECT_EQ(value(16777216_r + 3_r), 16777220_r);
    EXPECT_EQ(value(16777218_r + 1_r), 16777220_r);
    EXPECT_EQ(value(1_r - exact(0x1p-25)), 1_r);
    EXPECT_EQ(value(1_r - exact(0x1.8p-24)), value(1_r - exact(0x1p-23)));
}

// A negative number times zero must give the plain zero, which the text without a minus confirms.
TEST(RealArithmetic, ZeroOperandsGiveTheObviousResults) {
    EXPECT_EQ(value(47.634_r + Real()), 47.634_r);
    EXPECT_EQ(value(47.634_r - 47.634_r), 0_r);
    EXPECT_TRUE(is_zero(value(Real() / 3_r)));
    const Real product = value(-5_r * Real());
    EXPECT_TRUE(is_zero(product));
    EXPECT_EQ(real_to_text(product), " 0");
}

// Zero divided by zero is the same error as any other division by zero; there is no NaN result.
TEST(RealArithmetic, DivisionByZeroRaisesCode11EvenForZeroDividend) {
    expect_error(ErrorCode::division_by_zero, [] { value(1_r / Real()); });
    expect_error(ErrorCode::division_by_zero, [] { value(Real() / Real()); });
    EXPECT_EQ(static_cast<int>(ErrorCode::division_by_zero), 11);
}

// The constant is the 24-bit value nearest the root, written out in full so that a result one step
// away fails.
TEST(RealSquareRoot, RootOfTwoIsRoundedOnce) {
    EXPECT_EQ(value(square_root(2_r)), exact(1.41421353816986083984375));
}

TEST(RealSquareRoot, RootOfZeroIsZero) { EXPECT_TRUE(is_zero(value(square_root(Real())))); }

TEST(RealSquareRoot, RootOfNegativeRaisesIllegalFunctionCall) {
    const std::optional<RuntimeError> error = error_of([] { value(square_root(-4_r)); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code(), ErrorCode::illegal_function_call);
    EXPECT_EQ(static_cast<int>(error->code()), 5);
    EXPECT_STREQ(error->what(), "Illegal function call");
}

TEST(RealPower, SquareIsTheProductWithItself) {
    EXPECT_EQ(value(power(-3_r, 2_r)), 9_r);
    EXPECT_TRUE(is_zero(value(power(Real(), 2_r))));
    EXPECT_EQ(value(power(47.634_r, 2_r)), value(47.634_r * 47.634_r));
}

// An exponent of zero is decided before the base is looked at, so zero to the power zero is 1.
// Only a negative exponent turns a zero base into a division by zero.
TEST(RealPower, ExponentZeroGivesOneAndZeroToANegativePowerFails) {
    EXPECT_EQ(value(power(Real(), Real())), 1_r);
    EXPECT_EQ(value(power(-7.5_r, Real())), 1_r);
    EXPECT_TRUE(is_zero(value(power(Real(), 3_r))));
    expect_error(ErrorCode::division_by_zero, [] { value(power(Real(), -1_r)); });
}

TEST(RealRange, AdditionAtTheTopRoundsBackOrOverflows) {
    // The step between Reals at the top is 2^103, so half a step is 2^102, about 5.07E30. Adding
    // 1E30 stays under that and rounds back to the largest Real; 1E31 goes past it.
    EXPECT_EQ(value(Real::max + 1E30_r), Real::max);
    expect_error(ErrorCode::overflow, [] { value(Real::max + 1E31_r); });
    // Half a unit in the last place above the largest is a tie; the even
    // neighbour is 2^127.
    EXPECT_EQ(value(Real::max + exact(0x1.fffffep101)), Real::max);
    expect_error(ErrorCode::overflow, [] { value(Real::max + exact(0x1p102)); });
    expect_error(ErrorCode::overflow, [] { value(-Real::max - exact(0x1p102)); });
}

TEST(RealRange, ProductsAndQuotientsOverflowAtTwoToThe127) {
    expect_error(ErrorCode::overflow, [] { value(Real::max * 2_r); });
    expect_error(ErrorCode::overflow, [] { value(Real::max * Real::max); });
    expect_error(ErrorCode::overflow, [] { value(Real::max / 0.5_r); });
    expect_error(ErrorCode::overflow, [] { value(1_r / Real::min); });
    // The exact product is the largest Real itself, so an overflow check that only added the
    // exponents and played safe would fail here.
    EXPECT_EQ(value(exact(0x1p63) * exact(0x1.fffffep63)), Real::max);
}

// A result below 2^-128 becomes zero even when it is nearly that large: the third product is just
// short of it and isn't rounded up. The last difference, 2^-150, shows that subtracting two
// unequal Reals can give zero.
TEST(RealRange, SmallestRealIsTwoToTheMinus128AndBelowItIsZero) {
    EXPECT_EQ(value(exact(0x1p-64) * exact(0x1p-64)), Real::min);
    EXPECT_EQ(Real::min, exact(0x1p-128));
    EXPECT_TRUE(is_zero(value(exact(0x1.fffffep-65) * exact(0x1p-64))));
    EXPECT_TRUE(is_zero(value(Real::min / 2_r)));
    EXPECT_TRUE(is_zero(value(Real::min * 0.5_r)));
    EXPECT_TRUE(is_zero(value(exact(0x1.000002p-127) - exact(0x1.000000p-127))));
}

TEST(RealRange, BelowTheFloatNormalsTheFull24BitsRemain) {
    // Where binary32 turns denormal, a Real still rounds at 24 bits.
    const Real just_above_one = exact(0x1.000002p0);
    const Real scaled = value(just_above_one * exact(0x1p-64));
    // The exact square is (1 + 2^-22 + 2^-46) * 2^-128. The last term is rounded away and 2^-22
    // stays, although a float of this size has no bit left for it.
    const Real square = value(scaled * scaled);
    EXPECT_EQ(square, exact(0x1.000004p-128));
    EXPECT_EQ(value(exact(0x1.000002p-127) / 2_r), exact(0x1.000002p-128));
    EXPECT_EQ(value(square_root(Real::min)), exact(0x1p-64));
}

// Operands where float's range ends, below its normals (where a float drops
// their low bits) and in the top binade, with quotients inside the range.
TEST(RealRange, QuotientsOfOperandsAtTheEndsAreRoundedOnce) {
    const Real two_thirds = value(2_r / 3_r);
    // Scaling both operands by the same power of two leaves a quotient unchanged, so the rows that
    // divide by 1.5 times the dividend must match 2 / 3 bit for bit. Dividing the largest Real by
    // itself must give exactly 1.
    const struct {
        Real dividend, divisor, quotient;
    } cases[] = {
        {exact(0x1.fffffep-127), exact(0x1p-127), exact(0x1.fffffep0)},
        {exact(0x1.000002p-128), Real::min, exact(0x1.000002p0)},
        {exact(0x1p-127), exact(0x1.8p-127), two_thirds},
        {exact(0x1.000002p-127), exact(0x1p-20), exact(0x1.000002p-107)},
        {Real::max, Real::max, 1_r},
        {Real::max, 2_r, exact(0x1.fffffep125)},
        {exact(0x1p126), exact(0x1.8p126), two_thirds},
        {exact(0x1.8p0), exact(0x1p126), exact(0x1.8p-126)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(value(c.dividend / c.divisor), c.quotient) << c.dividend.to_double() << " / " << c.divisor.to_double();
        // Rounding must not depend on the sign, so the negated dividend has to give the negated
        // quotient.
        EXPECT_EQ(value(-c.dividend / c.divisor), -c.quotient) << -c.dividend.to_double() << " / " << c.divisor.to_double();
    }
}

// Neighbouring Reals compare as different, without tolerance. A negated zero still equals zero,
// and the smallest Real isn't treated as one.
TEST(RealCompare, IsExactAndHasOneZero) {
    EXPECT_LT(1_r, value(1_r + exact(0x1p-23)));
    EXPECT_LT(-Real::min, Real());
    EXPECT_EQ(value(2_r - 2_r) <=> Real(), std::strong_ordering::equal);
    EXPECT_EQ(-value(2_r - 2_r) <=> Real(), std::strong_ordering::equal);
    EXPECT_FALSE(is_zero(Real::min));
}

struct Rounding {
    Real value;
    int integer;
};

class RoundToInteger : public testing::TestWithParam<Rounding> {};

TEST_P(RoundToInteger, RoundsHalvesAwayFromZero) {
    EXPECT_EQ(round_to_integer(GetParam().value, {}), GetParam().integer);
}

// Halves go away from zero, so 2.5 becomes 3 where rounding to even would give 2. -32767.5 becomes
// -32768, which is still a 16-bit integer; the positive side ends at 32767.
INSTANTIATE_TEST_SUITE_P(Cases, RoundToInteger,
                         testing::Values(Rounding{0.4999999_r, 0}, Rounding{-0.4999999_r, 0},
                                         Rounding{0.5_r, 1}, Rounding{1.5_r, 2}, Rounding{2.5_r, 3},
                                         Rounding{12.5_r, 13}, Rounding{-0.5_r, -1},
                                         Rounding{-1.5_r, -2}, Rounding{-2.5_r, -3},
                                         Rounding{12.4999_r, 12}, Rounding{32767_r, 32767},
                                         Rounding{-32767.5_r, -32768}, Rounding{Real(), 0}));

// The limit applies to the rounded value: 32767.5 would become 32768 and -32768.5 would become
// -32769, both one past the end.
TEST(RoundToIntegerRange, OutsideSixteenBitsOverflows) {
    for (const Real value : {32767.5_r, -32768.5_r, 40000_r, Real::max, -Real::max}) {
        expect_error(ErrorCode::overflow, [value] { (void)round_to_integer(value, {}); });
    }
}

// The address a failure reports is the one its operation was given, on the
// common path and on the rare paths at the ends of the range alike.
TEST(RealErrorLocation, IsTheAddressGivenToTheOperation) {
    // Holds the first half of the address; a call adds the second half. With a result it returns
    // the Real or raises the error there, and with the number alone it yields a location to hand
    // to round_to_integer. Being static, it can be used in the lambdas without a capture.
    static constexpr ErrorUnit at{0x0123};
    const auto division = error_of([] { at(0x0001, 1_r / Real()); });
    const auto root = error_of([] { at(0x0002, square_root(-4_r)); });
    const auto overflow = error_of([] { at(0x0003, Real::max * 2_r); });
    const auto rounding = error_of([] { (void)round_to_integer(40000_r, at(0x0004)); });

    // Checks the four together, since the lines below read the errors without testing them again.
    ASSERT_TRUE(division && root && overflow && rounding);
    EXPECT_EQ(division->report(), "Division by zero at address 0123:0001");
    EXPECT_EQ(root->location(), (ErrorLocation{0x0123, 0x0002}));
    EXPECT_EQ(overflow->location(), (ErrorLocation{0x0123, 0x0003}));
    EXPECT_EQ(rounding->location(), (ErrorLocation{0x0123, 0x0004}));
}

}  // namespace
}  // namespace korvanex
