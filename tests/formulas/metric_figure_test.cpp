// The metric equivalent of a value: the exact product of the Real and the
// exact decimal factor, rounded once to seven significant digits, ties to
// even. The expected figures are the exact products worked out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formulas/unit.h"

namespace korvanex::formulas {
namespace {

struct Figure {
    const char* why;
    Unit unit;
    double value;  // a Real exactly
    const char* figure;
};

TEST(MetricFigure, IsTheExactProductRoundedOnceTiesToEven) {
    const std::vector<Figure> cases = {
        // Exact ties at the seventh digit, which a product in binary64 rounds either way.
        {"560.4375 ft/s is 170.82135 m/s, up to even", Unit::feet_per_second, 560.4375, "170.8214 m/s"},
        {"8544.375 ft/s is 2604.3255 m/s", Unit::feet_per_second, 8544.375, "2604.326 m/s"},
        {"3583.125 ft/s is 1092.1365 m/s, down to even", Unit::feet_per_second, 3583.125, "1092.136 m/s"},
        {"35831.25 ft/s is 10921.365 m/s", Unit::feet_per_second, 35831.25, "10921.36 m/s"},
        {"3.359375 ft is 1.0239375 m", Unit::feet, 3.359375, "1.023938 m"},
        {"3.328125 ft is 1.0144125 m", Unit::feet, 3.328125, "1.014412 m"},
        {"6523.4375 mph is 10498.455 km/h", Unit::mph, 6523.4375, "10498.46 km/h"},
        {"80.859375 mph is 130.13055 km/h", Unit::mph_abbreviated, 80.859375, "130.1306 km/h"},
        {"62.890625 mph is 101.21265 km/h", Unit::mph, 62.890625, "101.2126 km/h"},
        // A pound or a foot-pound never lands on a tie: its factor's odd
        // part has eight or more digits. These lie nearest to one.
        {"0.49012834999999762 kg", Unit::pounds, 0x1.149eccp+0, "0.4901283 kg"},
        {"0.70623685000001311 kg", Unit::pounds, 0x1.8e969ep+0, "0.7062369 kg"},
        {"289108349.99999474 J", Unit::foot_pounds, 213235376, "289108300 J"},
        {"356273250.00000477 J", Unit::foot_pounds, 262773664, "356273300 J"},
        // The rounding carries into a new digit; the ends of the Real's range; a sign.
        {"32808398 ft is 9999999.7104 m", Unit::feet, 32808398, "10000000 m"},
        {"the largest Real", Unit::mph, Real::max.to_double(), "273815700000000000000000000000000000000 km/h"},
        {"the smallest Real", Unit::feet, Real::min.to_double(), "0.0000000000000000000000000000000000000008957267 m"},
        {"a negative value", Unit::feet, -100, "-30.48 m"},
        {"zero", Unit::pounds, 0, "0 kg"},
    };
    for (const Figure& test : cases)
        EXPECT_EQ(metric_figure(*Real::exactly(test.value), test.unit), test.figure) << test.why;
}

// The worksheet's layout: the same digits, laid out as a Real is.
TEST(MetricFigure, AsTheWorksheetWritesItHasTheSameDigitsInARealsLayout) {
    const std::vector<Figure> cases = {
        {"a tie, as above", Unit::feet_per_second, 560.4375, "170.8214 m/s"},
        {"below 1", Unit::pounds, 0x1.149eccp+0, ".4901283 kg"},
        {"from 10^7 up", Unit::feet, 32808398, "1E+07 m"},
        {"more than seven places behind the point", Unit::feet, Real::min.to_double(), "8.957267E-40 m"},
        {"a negative value", Unit::feet, -0.5, "-.1524 m"},
    };
    for (const Figure& test : cases)
        EXPECT_EQ(metric_figure(*Real::exactly(test.value), test.unit, FigureLayout::as_real), test.figure) << test.why;
}

}  // namespace
}  // namespace korvanex::formulas
