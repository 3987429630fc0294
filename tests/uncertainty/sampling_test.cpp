// The draws of Monte Carlo: the same bits on every machine and in every
// edition, so each piece is checked against its own definition.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "uncertainty/methods/block_program.h"
#include "uncertainty/methods/monte_carlo.h"
#include "uncertainty/methods/sampling.h"
#include "uncertainty/request/input_value.h"

namespace korvanex::uncertainty {
namespace {

using namespace literals;
using formulas::Unit;

TEST(Generator, IsSplitMix64AtEachPosition) {
    // SplitMix64 of the seed 0 gives these first outputs (its published
    // test values), and draw n of a stream is independent of draws before.
    const auto splitmix = [](std::uint64_t state, int steps) {
        std::uint64_t out = 0;
        for (int i = 0; i < steps; ++i) {
            state += 0x9E3779B97F4A7C15;
            std::uint64_t z = state;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
            out = z ^ (z >> 31);
        }
        return out;
    };
    EXPECT_EQ(splitmix(0, 1), 0xE220A8397B1DCDAFu);
    constexpr std::uint64_t gamma = 0x9E3779B97F4A7C15;
    const std::uint64_t key = splitmix((7 ^ gamma) - gamma, 1);
    for (std::uint64_t n : {0u, 1u, 1000u}) EXPECT_EQ(RandomStream(7).bits(n), splitmix(key, static_cast<int>(n) + 1));
    EXPECT_NE(RandomStream(1).bits(0), RandomStream(2).bits(0));
}

TEST(Uniforms, LieStrictlyBetweenZeroAndOne) {
    EXPECT_EQ(open_unit(0), 0x1p-53);
    EXPECT_EQ(open_unit(~std::uint64_t{0}), 1 - 0x1p-53);
    EXPECT_EQ(open_unit(std::uint64_t{1} << 63), 0.5 + 0x1p-53);
}

TEST(Logarithm, IsWithinTwoUnitsOfTheLastPlace) {
    for (double x = 1e-300; x < 1e300; x *= 1.37) {
        const double reference = std::log(x);
        EXPECT_NEAR(logarithm(x), reference, 2 * std::fabs(reference) * 0x1p-52 + 0x1p-1074) << x;
    }
    EXPECT_EQ(logarithm(1), 0);
}

TEST(Exponential, IsWithinTwoUnitsOfTheLastPlace) {
    for (double x = -700; x < 700; x += 0.7310975) {
        const double reference = std::exp(x);
        EXPECT_NEAR(exponential(x), reference, 2 * reference * 0x1p-52) << x;
    }
    EXPECT_EQ(exponential(0), 1);
}

// The fraction of a million standard normal draws below each z, against
// Φ(z), within five standard errors: the ziggurat's layers, wedges and
// tail each take their share (the tail beyond 3.44 about 1 in 3500).
TEST(StandardNormal, FollowsTheDistribution) {
    const RandomStream stream(2026);
    constexpr std::size_t draws = 1'000'000;
    const std::vector<double> zs = {-4, -3.442619855899, -2, -1, -0.3, 0, 0.5, 1.5, 2.5, 3.442619855899, 4};
    std::vector<std::size_t> below(zs.size());
    double sum = 0;
    double squares = 0;
    for (std::size_t t = 0; t < draws; ++t) {
        const double z = standard_normal(stream, first_draw(t, 1, 0));
        sum += z;
        squares += z * z;
        for (std::size_t k = 0; k < zs.size(); ++k) below[k] += z < zs[k] ? 1 : 0;
    }
    for (std::size_t k = 0; k < zs.size(); ++k) {
        const double p = 0.5 * std::erfc(-zs[k] / std::sqrt(2.0));
        const double fraction = static_cast<double>(below[k]) / draws;
        EXPECT_NEAR(fraction, p, 5 * std::sqrt(p * (1 - p) / draws) + 1e-7) << zs[k];
    }
    EXPECT_NEAR(sum / draws, 0, 5e-3);
    EXPECT_NEAR(squares / draws, 1, 7e-3);
}

// A block of draws is the scalar draws lane by lane, to the bit, for every
// kind of spread and across the block's seams, so a trial's value does not
// depend on how trials are grouped.
TEST(DrawBlock, IsTheScalarDrawLaneByLane) {
    const RandomStream stream(99);
    const auto value = [](const char* text) { return std::get<InputValue>(read_input_value(text, Unit::feet)); };
    const std::vector<InputValue> inputs = {value("normal(20,2)"), value("10..30"), value("uniform(10,30)"),
                                            value("triangular(10,12,30)"), value("42")};
    for (std::size_t index = 0; index < inputs.size(); ++index) {
        for (const std::size_t count : {std::size_t{1}, std::size_t{256}, std::size_t{700}}) {
            std::vector<double> block(count);
            draw_block(inputs[index], stream, 1234, inputs.size(), index, block.data(), count);
            for (std::size_t lane = 0; lane < count; ++lane) {
                const double scalar = drawn(inputs[index], stream, first_draw(1234 + lane, inputs.size(), index));
                ASSERT_EQ(block[lane], scalar) << index << " lane " << lane;
            }
        }
    }
}

TEST(OrderKeys, SortAsTheValuesAndGiveThemBack) {
    const std::vector<Real> ordered = {-Real::max, -1E10_r, -1_r, -Real::min, 0_r, Real::min, 3E-39_r,
                                       1E-38_r, 0.5_r, 1_r, 47.6314_r, 1E30_r, Real::max};
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        EXPECT_EQ(from_order_key(order_key(ordered[i])), ordered[i]);
        EXPECT_NE(order_key(ordered[i]), failed_key);
        if (i > 0) {
            EXPECT_LT(order_key(ordered[i - 1]), order_key(ordered[i]));
        }
    }
}

TEST(RealRounding, OfABlockIsTheScreensRounding) {
    std::vector<double> values = {0.1, 1e-39, 3e-39, 0x1.fffffep-127, 1.7014118e38, -1e300, std::nan(""), 0.0, -0.0, 5.5};
    std::vector<double> expected;
    for (const double value : values) expected.push_back(real_or_failed(value));
    round_to_reals(values.data(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (std::isnan(expected[i])) {
            EXPECT_TRUE(std::isnan(values[i]));
        } else {
            EXPECT_EQ(values[i], expected[i]);
        }
    }
    EXPECT_EQ(real_or_failed(1e-39), 0);
    EXPECT_EQ(real_or_failed(3e-39), (3E-39_r).to_double());
    EXPECT_TRUE(std::isnan(real_or_failed(1.7014118e38)));
}

}  // namespace
}  // namespace korvanex::uncertainty
