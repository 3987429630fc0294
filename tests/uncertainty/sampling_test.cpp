// The draws of Monte Carlo: the same bits on every machine and in every
// edition, so each piece is checked against its own definition.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "uncertainty/batch.h"
#include "uncertainty/monte_carlo.h"
#include "uncertainty/sampling.h"

namespace korvanex::uncertainty {
namespace {

using namespace literals;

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
    const RandomStream stream(7);
    std::vector<double> block(10);
    stream.uniforms(block.data(), block.size(), 100, 3);
    for (std::size_t i = 0; i < block.size(); ++i) EXPECT_EQ(block[i], open_unit(stream.bits(100 + 3 * i)));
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

struct Quantile {
    double p;
    double z;  // AS241's value
};

class NormalQuantile : public ::testing::TestWithParam<Quantile> {};

TEST_P(NormalQuantile, IsAs241) {
    EXPECT_NEAR(normal_quantile(GetParam().p), GetParam().z, std::fabs(GetParam().z) * 4e-16);
}

INSTANTIATE_TEST_SUITE_P(Table, NormalQuantile,
                         ::testing::Values(Quantile{1e-300, -37.0470962993612}, Quantile{1e-20, -9.262340089798405},
                                           Quantile{1e-10, -6.361340902404056}, Quantile{0.001, -3.090232306167813},
                                           Quantile{0.025, -1.9599639845400538}, Quantile{0.075, -1.4395314709384557},
                                           Quantile{0.3, -0.5244005127080407}, Quantile{0.5, 0},
                                           Quantile{0.6, 0.2533471031357998}, Quantile{0.925, 1.439531470938456},
                                           Quantile{0.975, 1.9599639845400536},
                                           Quantile{0.9999999999, 6.361340889697421}));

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
