// A result as a report states it, and the numerical tolerance of a standard
// uncertainty, against figures rounded by hand.
#include "uncertainty/methods/significant.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace korvanex::uncertainty {
namespace {

// Rounds a table figure to a Real, so a decimal such as 0.6 can end up slightly above or below
// what is written; some expected ends below depend on that.
Real real(double value) { return *Real::rounded(value).value(); }

struct StatedCase {
    const char* name;
    double value;
    // Goes to stated_result as a plain double, while the value and the interval's ends are rounded
    // to Real first.
    double expanded;
    std::optional<std::pair<double, double>> interval;
    StatedResult stated;
};

// GoogleTest finds this through the argument's type and prints the case's name on a failure
// instead of the struct's bytes.
void PrintTo(const StatedCase& c, std::ostream* out) { *out << c.name; }

class Stated : public ::testing::TestWithParam<StatedCase> {};

TEST_P(Stated, RoundsUUpAndTheValueToItsPlaceAndTheIntervalOutward) {
    const StatedCase& c = GetParam();
    std::optional<Interval> interval;
    if (c.interval) interval = Interval{real(c.interval->first), real(c.interval->second)};
    const StatedResult stated = stated_result(real(c.value), c.expanded, interval);
    EXPECT_EQ(stated.value, c.stated.value);
    EXPECT_EQ(stated.expanded, c.stated.expanded);
    EXPECT_EQ(stated.low, c.stated.low);
    EXPECT_EQ(stated.high, c.stated.high);
}

// In SkidSpeed, 3.089552 goes up to 3.1, so tenths are the place: 49.56107 becomes 49.6, the low
// end 46.85122 goes down to 46.8 and the high end 52.19722 up to 52.2. In UpToTen, 9.96 becomes 10
// and the place moves to units. The low end -0.6 turns into -.61 because the nearest Real lies
// just below -0.6, while the Real for 0.7 lies just below 0.7 and stays .70.
INSTANTIATE_TEST_SUITE_P(
    Cases, Stated,
    ::testing::Values(
        // skid-speed distance=normal(112,2) drag=uniform(0.65,0.8), 10^6 trials.
        StatedCase{"SkidSpeed", 49.56107, 3.089552, {{46.85122, 52.19722}}, {"49.6", "3.1", "46.8", "52.2"}},
        StatedCase{"UpAcrossAPowerOfTen", 12.3456, 0.0996, {{12.1543, 12.5432}}, {"12.35", ".10", "12.15", "12.55"}},
        StatedCase{"UpToTen", 49.56107, 9.96, {{46.85122, 52.19722}}, {"50", "10", "46", "53"}},
        StatedCase{"Negative", -49.56107, 3.089552, {{-52.19722, -46.85122}}, {"-49.6", "3.1", "-52.2", "-46.8"}},
        // .25 and -.25 are exact: half goes away from zero.
        StatedCase{"HalfAwayFromZero", 0.25, 3.1, {{-0.25, 0.75}}, {".3", "3.1", "-.3", ".8"}},
        StatedCase{"HalfAwayFromZeroBelow", -0.25, 3.1, std::nullopt, {"-.3", "3.1", std::nullopt, std::nullopt}},
        StatedCase{"PointSmallerThanU", 0.012, 0.34, {{-0.6, 0.7}}, {".01", ".34", "-.61", ".70"}},
        StatedCase{"PointRoundsToZero", -0.004, 0.34, {{-0.6, 0.7}}, {".00", ".34", "-.61", ".70"}},
        // The U worked out as exactly two digits is not raised by its binary tail.
        StatedCase{"UOfTwoDigitsStays", 12.3456, 0.1, std::nullopt, {"12.35", ".10", std::nullopt, std::nullopt}},
        StatedCase{"EndsOnThePlaceStay", 50, 0.25, {{46.5, 52.25}}, {"50.00", ".25", "46.50", "52.25"}},
        StatedCase{"Thousands", 49561.07, 3089.552, {{46851.22, 52197.22}}, {"49600", "3100", "46800", "52200"}},
        StatedCase{"ExponentForm", 5.999792e19, 1.2e18, {{5.8e19, 6.2e19}}, {"6.00E+19", "1.2E+18", "5.79E+19", "6.21E+19"}},
        StatedCase{"ZeroU", 50, 0, {{50, 51.25}}, {"50", "0", "50", "51.25"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The uncertainty is rounded first and its last place taken afterwards: 1.544776 to two digits is
// 1.5, whose place is 0.1, so the tolerance is 0.05; 9.96 becomes 10, whose second digit is the
// units, so it is 0.5. The comparison is exact, and an uncertainty of zero gives zero.
TEST(NumericalTolerance, IsHalfTheLastPlaceOfUToItsSignificantDigits) {
    struct Case {
        double u;
        int digits;
        double delta;
    };
    for (const Case& c : {Case{1.544776, 2, 0.05}, Case{1.544776, 1, 0.5}, Case{9.96, 2, 0.5}, Case{0.0996, 1, 0.05},
                          Case{0.95, 1, 0.5}, Case{0.3183903, 2, 0.005}, Case{2.94, 2, 0.05}, Case{1545, 2, 50}, Case{1550, 1, 500},
                          Case{0, 2, 0}})
        EXPECT_EQ(numerical_tolerance(c.u, c.digits), c.delta) << c.u << " to " << c.digits;
}

}  // namespace
}  // namespace korvanex::uncertainty
