#include "numbers/display.h"
#include "numbers/real.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace korvanex {
namespace {

using namespace literals;

Real exact(double value) { return Real::exactly(value).value(); }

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
    ASSERT_TRUE(error.has_value()) << "no error raised";
    EXPECT_EQ(error->code(), code) << error->what();
}

TEST(RealArithmetic, DecimalSumIsTheNearestReal) {
    const Real sum = 0.1_r + 0.2_r;
    EXPECT_EQ(sum, 0.3_r);
    EXPECT_EQ(real_to_text(sum), " .3");
}

TEST(RealArithmetic, ThirdTimesThreeIsExactlyOne) { EXPECT_EQ(1_r / 3_r * 3_r, 1_r); }

TEST(RealArithmetic, SumsRoundHalfwayCasesToEven) {
    EXPECT_EQ(16777216_r + 1_r, 16777216_r);
    EXPECT_EQ(16777216_r + 3_r, 16777220_r);
    EXPECT_EQ(16777218_r + 1_r, 16777220_r);
    EXPECT_EQ(1_r - exact(0x1p-25), 1_r);
    EXPECT_EQ(1_r - exact(0x1.8p-24), 1_r - exact(0x1p-23));
}

TEST(RealArithmetic, ZeroOperandsGiveTheObviousResults) {
    EXPECT_EQ(47.634_r + Real(), 47.634_r);
    EXPECT_EQ(47.634_r - 47.634_r, 0_r);
    EXPECT_TRUE(is_zero(Real() / 3_r));
    const Real product = -5_r * Real();
    EXPECT_TRUE(is_zero(product));
    EXPECT_EQ(real_to_text(product), " 0");
}

TEST(RealArithmetic, DivisionByZeroRaisesCode11EvenForZeroDividend) {
    expect_error(ErrorCode::division_by_zero, [] { (void)(1_r / Real()); });
    expect_error(ErrorCode::division_by_zero, [] { (void)(Real() / Real()); });
    EXPECT_EQ(static_cast<int>(ErrorCode::division_by_zero), 11);
}

TEST(RealSquareRoot, RootOfTwoIsRoundedOnce) {
    EXPECT_EQ(square_root(2_r), exact(1.41421353816986083984375));
}

TEST(RealSquareRoot, RootOfZeroIsZero) { EXPECT_TRUE(is_zero(square_root(Real()))); }

TEST(RealSquareRoot, RootOfNegativeRaisesIllegalFunctionCall) {
    const std::optional<RuntimeError> error = error_of([] { (void)square_root(-4_r); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code(), ErrorCode::illegal_function_call);
    EXPECT_EQ(static_cast<int>(error->code()), 5);
    EXPECT_STREQ(error->what(), "Illegal function call");
}

TEST(RealPower, SquareIsTheProductWithItself) {
    EXPECT_EQ(power(-3_r, 2_r), 9_r);
    EXPECT_TRUE(is_zero(power(Real(), 2_r)));
    EXPECT_EQ(power(47.634_r, 2_r), 47.634_r * 47.634_r);
}

TEST(RealPower, ExponentZeroGivesOneAndZeroToANegativePowerFails) {
    EXPECT_EQ(power(Real(), Real()), 1_r);
    EXPECT_EQ(power(-7.5_r, Real()), 1_r);
    EXPECT_TRUE(is_zero(power(Real(), 3_r)));
    expect_error(ErrorCode::division_by_zero, [] { (void)power(Real(), -1_r); });
}

TEST(RealRange, AdditionAtTheTopRoundsBackOrOverflows) {
    EXPECT_EQ(Real::max + 1E30_r, Real::max);
    expect_error(ErrorCode::overflow, [] { (void)(Real::max + 1E31_r); });
    // Half a unit in the last place above the largest is a tie; the even
    // neighbour is 2^127.
    EXPECT_EQ(Real::max + exact(0x1.fffffep101), Real::max);
    expect_error(ErrorCode::overflow, [] { (void)(Real::max + exact(0x1p102)); });
    expect_error(ErrorCode::overflow, [] { (void)(-Real::max - exact(0x1p102)); });
}

TEST(RealRange, ProductsAndQuotientsOverflowAtTwoToThe127) {
    expect_error(ErrorCode::overflow, [] { (void)(Real::max * 2_r); });
    expect_error(ErrorCode::overflow, [] { (void)(Real::max * Real::max); });
    expect_error(ErrorCode::overflow, [] { (void)(Real::max / 0.5_r); });
    expect_error(ErrorCode::overflow, [] { (void)(1_r / Real::min); });
    EXPECT_EQ(exact(0x1p63) * exact(0x1.fffffep63), Real::max);
}

TEST(RealRange, SmallestRealIsTwoToTheMinus128AndBelowItIsZero) {
    EXPECT_EQ(exact(0x1p-64) * exact(0x1p-64), Real::min);
    EXPECT_EQ(Real::min, exact(0x1p-128));
    EXPECT_TRUE(is_zero(exact(0x1.fffffep-65) * exact(0x1p-64)));
    EXPECT_TRUE(is_zero(Real::min / 2_r));
    EXPECT_TRUE(is_zero(Real::min * 0.5_r));
    EXPECT_TRUE(is_zero(exact(0x1.000002p-127) - exact(0x1.000000p-127)));
}

TEST(RealRange, BelowTheFloatNormalsTheFull24BitsRemain) {
    // Where binary32 turns denormal, a Real still rounds at 24 bits.
    const Real just_above_one = exact(0x1.000002p0);
    const Real square = (just_above_one * exact(0x1p-64)) * (just_above_one * exact(0x1p-64));
    EXPECT_EQ(square, exact(0x1.000004p-128));
    EXPECT_EQ(exact(0x1.000002p-127) / 2_r, exact(0x1.000002p-128));
    EXPECT_EQ(square_root(Real::min), exact(0x1p-64));
}

TEST(RealCompare, IsExactAndHasOneZero) {
    EXPECT_EQ(compare(1_r, 1_r + exact(0x1p-23)), std::strong_ordering::less);
    EXPECT_EQ(compare(-Real::min, Real()), std::strong_ordering::less);
    EXPECT_EQ(compare(2_r - 2_r, Real()), std::strong_ordering::equal);
    EXPECT_EQ(compare(-(2_r - 2_r), Real()), std::strong_ordering::equal);
    EXPECT_FALSE(is_zero(Real::min));
}

struct Rounding {
    Real value;
    int integer;
};

class RoundToInteger : public testing::TestWithParam<Rounding> {};

TEST_P(RoundToInteger, RoundsHalvesAwayFromZero) {
    EXPECT_EQ(round_to_integer(GetParam().value), GetParam().integer);
}

INSTANTIATE_TEST_SUITE_P(Cases, RoundToInteger,
                         testing::Values(Rounding{0.4999999_r, 0}, Rounding{-0.4999999_r, 0},
                                         Rounding{0.5_r, 1}, Rounding{1.5_r, 2}, Rounding{2.5_r, 3},
                                         Rounding{12.5_r, 13}, Rounding{-0.5_r, -1},
                                         Rounding{-1.5_r, -2}, Rounding{-2.5_r, -3},
                                         Rounding{12.4999_r, 12}, Rounding{32767_r, 32767},
                                         Rounding{-32767.5_r, -32768}, Rounding{Real(), 0}));

TEST(RoundToIntegerRange, OutsideSixteenBitsOverflows) {
    for (const Real value : {32767.5_r, -32768.5_r, 40000_r, Real::max, -Real::max}) {
        expect_error(ErrorCode::overflow, [value] { (void)round_to_integer(value); });
    }
}

TEST(RealErrorLocation, NamesTheLineOfTheFailingOperation) {
    const unsigned operator_line = __LINE__ + 1;
    const auto division = error_of([] { (void)(1_r / Real()); });
    const unsigned root_line = __LINE__ + 1;
    const auto root = error_of([] { (void)square_root(-4_r); });
    const unsigned rounding_line = __LINE__ + 1;
    const auto rounding = error_of([] { (void)round_to_integer(40000_r); });

    ASSERT_TRUE(division && root && rounding);
    EXPECT_EQ(division->location().place, operator_line);
    EXPECT_EQ(root->location().place, root_line);
    EXPECT_EQ(rounding->location().place, rounding_line);
}

}  // namespace
}  // namespace korvanex
