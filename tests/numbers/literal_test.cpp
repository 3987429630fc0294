/*
 * Checks how decimal literals become Reals, first through static_assert, where a wrong value stops
 * the build, and then at run time through the function that finds the nearest value for a decimal
 * text.
 */
#include "numbers/real.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace korvanex {
namespace {

using namespace literals;

static_assert((0.7_r).to_double() == 0.699999988079071044921875);
static_assert((3.87_r).to_double() == 3.86999988555908203125);
static_assert((2.74_r).to_double() == 2.7400000095367431640625);
static_assert((16777217_r).to_double() == 16777216);
static_assert((1.7014117E38_r).to_double() == 0x1.fffffep+126);
// The decimal lies just above 2^-128, the smallest value that does not become 0.
static_assert((2.938736E-39_r).to_double() == 0x1p-128);
static_assert((1'000.5_r).to_double() == 1000.5);

struct NearestCase {
    std::string_view decimal;
    std::optional<double> nearest;
};

class NearestDecimal : public testing::TestWithParam<NearestCase> {};

TEST_P(NearestDecimal, RoundsOnceWithTheUnderflowRule) {
    // NearestCase has no stream operator, so the message adds the text that failed.
    EXPECT_EQ(literals::detail::nearest(GetParam().decimal), GetParam().nearest) << GetParam().decimal;
}

// An empty result does not always mean malformed text: 1234567890123456789012345e-60 is about
// 1.2e-36 and still gives none, while 1e-60 gives 0. Values past the largest Real are not refused
// here, as 1e56 comes back as 2^128.
INSTANTIATE_TEST_SUITE_P(Decimals, NearestDecimal, testing::Values(
    // Halfway between two Reals: ties to even, and just above goes up.
    NearestCase{"1.000000059604644775390625", 1.0},
    NearestCase{"1.000000059604644775390626", 0x1.000002p+0},
    NearestCase{"1.000000178813934326171875", 0x1.000004p+0},
    // The exact value decides the underflow, not its rounded neighbour.
    NearestCase{"2.9387358770557188e-39", 0x1p-128},
    NearestCase{"2.9387358770557187e-39", 0.0},
    NearestCase{"1e-77", 0.0},
    NearestCase{"1e-60", 0.0},
    NearestCase{"1234567890123456789012345e-60", std::nullopt},
    NearestCase{"10000000000000000000000000000000000000e-60", 0x1.82db34p-77},
    NearestCase{"1e56", 0x1p128},
    NearestCase{"1.7014118e38", 0x1p127},
    NearestCase{"0e99", 0.0},
    NearestCase{"", std::nullopt},
    NearestCase{"1.2.3", std::nullopt},
    NearestCase{"1e", std::nullopt},
    NearestCase{"0x10", std::nullopt},
    NearestCase{"1234567890123456789012345678901234567890", std::nullopt}));

}  // namespace
}  // namespace korvanex
