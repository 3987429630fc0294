// The ticks of a figure's value axis: round values, 1, 2 or 5 times a power
// of ten apart, within the axis, labelled as the program writes numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uncertainty/reports/figure.h"

namespace korvanex::uncertainty::drawing {
namespace {

struct TickCase {
    const char* name;
    double low;
    double high;
    int most;
    std::vector<std::string> labels;
};

class RoundTicks : public ::testing::TestWithParam<TickCase> {};

TEST_P(RoundTicks, AreRoundAndInside) {
    const TickCase& test = GetParam();
    const Ticks ticks = round_ticks(test.low, test.high, test.most);
    std::vector<std::string> labels;
    for (const double value : ticks.values) {
        EXPECT_GE(value, test.low);
        EXPECT_LE(value, test.high);
        labels.push_back(tick_label(value, ticks.step));
    }
    EXPECT_EQ(labels, test.labels);
}

INSTANTIATE_TEST_SUITE_P(
    Spans, RoundTicks,
    ::testing::Values(TickCase{"Speeds", 44.34242, 49.1935, 7, {"45", "46", "47", "48", "49"}},
                      TickCase{"BoundsIncluded", 20, 60, 5, {"20", "30", "40", "50", "60"}},
                      TickCase{"AcrossZero", -0.3, 0.3, 7, {"-.3", "-.2", "-.1", "0", ".1", ".2", ".3"}},
                      TickCase{"Shares", 0, 3.37, 5, {"0", "1", "2", "3"}},
                      TickCase{"HalfSteps", 46.9, 52.06, 12, {"47", "47.5", "48", "48.5", "49", "49.5", "50", "50.5", "51", "51.5", "52"}},
                      TickCase{"Tiny", 4.74e-15, 6.7e-15, 6, {"5.0E-15", "5.5E-15", "6.0E-15", "6.5E-15"}},
                      TickCase{"Huge", 1.5e8, 2.1e8, 5, {"1.6E+08", "1.8E+08", "2.0E+08"}},
                      TickCase{"NoSpan", 5, 5, 7, {"5"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvanex::uncertainty::drawing
