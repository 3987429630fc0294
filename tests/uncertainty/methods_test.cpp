// The methods of `korvanex calc` against what they must agree with: the
// screens' digits for the point, a dense evaluation for the range, the
// derivatives worked out by hand for the GUM, a distribution known in
// closed form for Monte Carlo, and the same bits on any number of threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "formulas/catalogue.h"
#include "formulas/flip_fall.h"
#include "formulas/skid.h"
#include "numbers/display.h"
#include "platform/scripted_device.h"
#include "screens/items.h"
#include "uncertainty/request/analysis.h"
#include "uncertainty/methods/arithmetics.h"
#include "uncertainty/methods/block_program.h"
#include "uncertainty/methods/gum.h"
#include "uncertainty/methods/monte_carlo.h"
#include "uncertainty/methods/parallel.h"
#include "uncertainty/methods/range.h"
#include "uncertainty/reports/report_json.h"
#include "uncertainty/methods/sampling.h"
#include "uncertainty/reports/report_text.h"

namespace korvanex::uncertainty {
namespace {

using namespace literals;
using Inputs = std::vector<std::pair<std::string, std::string>>;

// A single calculation checked as every front end checks it: the variant its
// inputs name, its inputs in its order, its settings, and its case of one step.
struct Prepared {
    Case checked;
    const formulas::Calculation* calculation;
    std::vector<InputValue> inputs;
    std::uint64_t trials;
    std::uint64_t seed;
    double coverage;

    // The calculation's results: its steps with a name.
    std::vector<const formulas::StepFacts*> results() const {
        std::vector<const formulas::StepFacts*> found;
        for (const formulas::StepFacts& step : calculation->steps())
            if (!step.name.empty()) found.push_back(&step);
        return found;
    }
};

Prepared prepared(const std::string& calculation, const Inputs& inputs) {
    auto ready = prepare(one_calculation(calculation, inputs));
    if (auto* refusal = std::get_if<Refusal>(&ready)) ADD_FAILURE() << calc_message(*refusal);
    Case checked = std::get<Case>(std::move(ready));
    const formulas::Calculation* variant = checked.steps.front().calculation;
    std::vector<InputValue> values = checked.input_values();
    return {std::move(checked), variant, std::move(values), default_trials, default_seed, default_coverage};
}

formulas::Worked point_of(const Prepared& ready) {
    return std::get<std::vector<formulas::Worked>>(points_of(ready.checked)).front();
}

std::string point_digits(const std::string& calculation, const Inputs& inputs, const std::string& result) {
    const Prepared ready = prepared(calculation, inputs);
    const formulas::Worked point = point_of(ready);
    for (const formulas::StepFacts* step : ready.results())
        if (step->name == result) return shown_number(point[step->quantity]);
    return "no such result";
}

// The number the screen shows at the end of a row that starts with `label`.
std::string screen_digits(int item, const std::string& keys, const std::string& label) {
    ScriptedDevice device;
    device.type(keys);
    Console console(device);
    console.set_color(7, 1, 1);
    console.clear_screen();
    WorkingValues values;
    CaseRecord record;
    try {
        (void)device.run(menu_items()[static_cast<std::size_t>(item - 1)].run(console, values, record));
    } catch (const ScriptEnded&) {
    }
    for (int row = 1; row <= Screen::rows; ++row) {
        const std::string text = device.last_snapshot().row_text(row);
        const std::size_t at = text.find(label);
        if (at == std::string::npos) continue;
        std::string rest = text.substr(at + label.size());
        rest = rest.substr(rest.find_first_not_of(' '));
        return rest.substr(0, rest.find(' '));
    }
    return "not on the screen";
}

// One calculation reached in two ways: by the named inputs of the command, and by the keys typed
// into the menu item with that number, where \r ends an answer. The label is the text that stands
// before the number on the screen.
struct PointCase {
    const char* calculation;
    Inputs inputs;
    const char* result;
    int item;
    const char* keys;
    const char* label;
};

class PointValue : public ::testing::TestWithParam<PointCase> {};

TEST_P(PointValue, HasTheDigitsTheScreenShowsForTheSameAnswers) {
    const PointCase& c = GetParam();
    // The texts are compared, not the values, so a difference in how the digits are shown fails as
    // well.
    EXPECT_EQ(point_digits(c.calculation, c.inputs, c.result), screen_digits(c.item, c.keys, c.label));
}

// The label is searched for character by character, so its dashes and spaces have to match the
// screen exactly.
const char* const car = "THE SPEED OF THE CAR WAS --------->";

// The keys follow the order in which the screen asks, which need not be the order of the inputs:
// skid-distance types the drag first. Item 7 also asks for the drag that the calculation carries
// on by itself. The third row types .75 there, because 30² / (30 · 40) = 0.75 exactly and the two
// ways then start from the same number.
INSTANTIATE_TEST_SUITE_P(
    EveryCalculation, PointValue,
    ::testing::Values(
        PointCase{"skid-speed", {{"distance", "120"}, {"drag", ".67"}}, "speed", 1, "N\r.67\r120\r", car},
        PointCase{"skid-speed", {{"test-speed", "30"}, {"test-skid", "40"}, {"distance", "100"}}, "drag", 7,
                  "30\r40\r", "THE DRAG FACTOR IS ----->"},
        PointCase{"skid-speed", {{"test-speed", "30"}, {"test-skid", "40"}, {"distance", "100"}}, "speed", 7,
                  "30\r40\r.75\r100\r", car},
        PointCase{"drag-factor", {{"test-speed", "20"}, {"test-skid", "25"}}, "drag", 7, "20\r25\r",
                  "THE DRAG FACTOR IS ----->"},
        PointCase{"skid-distance", {{"speed", "55.5"}, {"drag", ".8"}}, "distance", 8, ".8\r55.5\r",
                  "THE DISTANCE IS ----->"},
        PointCase{"curve-radius", {{"chord", "150"}, {"ordinate", "10.5"}}, "radius", 6, "150\r10.5\r",
                  "THE RADIUS OF THE CURVE IS ------->"},
        PointCase{"yaw-speed", {{"radius", "300"}, {"drag", ".7"}}, "speed", 2, "N\r300\r.7\r", car},
        PointCase{"yaw-speed", {{"chord", "100"}, {"ordinate", "5"}, {"drag", ".75"}}, "speed", 6, "100\r5\r\r.75\r",
                  car},
        PointCase{"flip-vault-speed", {{"distance", "30"}, {"height", "-2.5"}}, "speed", 3, "30\r-2.5\r", car},
        PointCase{"fall-speed", {{"distance", "60"}, {"height", "-8"}, {"grade", "-.05"}}, "speed", 4,
                  "60\r-8\r-.05\r", car},
        PointCase{"combined-speed", {{"speed1", "30"}, {"speed2", "40"}, {"speed3", "50"}}, "speed", 5,
                  "3\r30\r40\r50\r", car},
        PointCase{"combined-speed", {{"speed1", "1"}, {"speed2", "2"}, {"speed3", "2"}, {"speed4", "4"}}, "speed", 5,
                  "4\r1\r2\r2\r4\r", car},
        PointCase{"mph-to-fps", {{"speed", "47"}}, "speed", 9, "47\r", "THE SPEED IN F.P.S. IS ---->"},
        PointCase{"fps-to-mph", {{"speed", "88"}}, "speed", 10, "88\r", car},
        PointCase{"damage-speed", {{"weight", "3000"}, {"factor", "6000"}}, "low", 11, "\r\r\rNO\r3000\r6000\r",
                  "THE SPEED OF THE VEHICLE IS BETWEEN"},
        PointCase{"damage-speed", {{"weight", "3000"}, {"factor", "0"}, {"rear-or-side", "YES"}}, "low", 11,
                  "\r\r\rYES\r0\r3000\r", "THE SPEED OF THE VEHICLE IS BETWEEN"},
        PointCase{"energy-speed",
                  {{"weight1", "3000"}, {"weight2", "2000"}, {"drag", ".7"}, {"left-front", "50"},
                   {"right-front", "51"}, {"right-rear", "40"}, {"left-rear", "41"}, {"sideways", "10"},
                   {"incline", "4"}},
                  "speed", 12, "\r3000\r2000\r.7\r50\r51\r40\r41\r10\r4\r", "THE SPEED OF THE SUSPECT VEH. (#1) IS"}));

TEST(PointValue, CarriesAChainedValueExactly) {
    // 400 / 750 shows as .5333334; the speed uses the Real itself.
    const Prepared ready = prepared("skid-speed", {{"test-speed", "20"}, {"test-skid", "25"}, {"distance", "100"}});
    const formulas::Worked point = point_of(ready);
    const Real drag = point[ready.results()[0]->quantity];
    EXPECT_EQ(point[ready.results()[1]->quantity], formulas::skid_speed().work({100_r, drag})[formulas::skid_speed().speed]);
}

// A result worked out in the screens' arithmetic, none where the
// calculation has no result.
std::optional<Real> result_at(const Prepared& ready, std::size_t result, const std::vector<Real>& inputs) {
    const formulas::Calculation& calculation = *ready.calculation;
    TrialArithmetic arithmetic;
    std::vector<Real> values(calculation.quantity_count());
    for (std::size_t i = 0; i < inputs.size(); ++i) values[calculation.inputs()[i].quantity.index()] = inputs[i];
    if (calculation.evaluate(arithmetic, std::span<Real>(values)) != formulas::Outcome::worked) return std::nullopt;
    return values[ready.results()[result]->quantity.index()];
}

// The least and greatest of the Real results at many points spread over
// the box, for checking a range against.
std::pair<double, double> dense_extremes(const Prepared& ready, std::size_t result, int steps) {
    double lowest = INFINITY;
    double highest = -INFINITY;
    std::vector<std::size_t> varying;
    for (std::size_t i = 0; i < ready.inputs.size(); ++i)
        if (ready.inputs[i].is_uncertain()) varying.push_back(i);
    std::vector<int> at(varying.size(), 0);
    for (;;) {
        std::vector<Real> inputs;
        for (const InputValue& input : ready.inputs) inputs.push_back(input.nominal);
        for (std::size_t v = 0; v < varying.size(); ++v) {
            const InputValue& input = ready.inputs[varying[v]];
            const double share = static_cast<double>(at[v]) / steps;
            const Real point = *Real::rounded(input.low.to_double() + share * (input.high.to_double() - input.low.to_double())).value();
            inputs[varying[v]] = std::clamp(point, input.low, input.high);
        }
        if (const std::optional<Real> value = result_at(ready, result, inputs)) {
            lowest = std::min(lowest, value->to_double());
            highest = std::max(highest, value->to_double());
        }
        std::size_t v = 0;
        while (v < varying.size() && ++at[v] > steps) at[v++] = 0;
        if (v == varying.size()) return {lowest, highest};
    }
}

struct RangeCase {
    const char* calculation;
    Inputs inputs;
    double interior_low;  // where the least value lies inside the box
};

class RangeMethod : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeMethod, FindsTheInteriorExtremesThatCornersMiss) {
    const Prepared ready = prepared(GetParam().calculation, GetParam().inputs);
    const std::vector<ResultRange> found = ranges(*ready.calculation, ready.inputs);
    // The test reads entry 0 only, so the calculations in the table must have exactly one result.
    ASSERT_EQ(found.size(), 1u);
    ASSERT_TRUE(found[0].low && found[0].high);
    const auto [dense_low, dense_high] = dense_extremes(ready, 0, 400);
    const double low = found[0].low->value.to_double();
    const double high = found[0].high->value.to_double();
    // Reached where it says, and nothing of the dense grid beyond it.
    EXPECT_EQ(ready.calculation->work(found[0].low->at)[ready.results()[0]->quantity], found[0].low->value);
    // These two hold in one direction: the search may reach further than the grid but must not
    // fall short of it.
    EXPECT_LE(low, dense_low);
    EXPECT_GE(high, dense_high);
    // The low end gets the wider tolerance because the least value can lie between two grid
    // points. In the fall-speed row the grid step is 0.175, and 50 is no whole number of steps
    // from 30. The greatest values in the table lie at corners, which the grid does hit.
    EXPECT_NEAR(low, dense_low, std::fabs(dense_low) * 1e-4);
    EXPECT_NEAR(high, dense_high, std::fabs(dense_high) * 1e-6);
    // One uncertain input is enough, and the row need not say which. It has to lie strictly
    // between its ends and within 1 percent of the expected place, so for 50 between 49.5 and
    // 50.5.
    bool interior = false;
    for (std::size_t i = 0; i < ready.inputs.size(); ++i) {
        const double at = found[0].low->at[i].to_double();
        interior |= ready.inputs[i].is_uncertain() && at > ready.inputs[i].low.to_double() &&
                    at < ready.inputs[i].high.to_double() && std::fabs(at - GetParam().interior_low) < GetParam().interior_low * 0.01;
    }
    EXPECT_TRUE(interior);
    // The calculation works everywhere in these boxes. Even the shortest fall distance leaves 2 ·
    // 30 - 50 = 10 under the root.
    EXPECT_FALSE(found[0].partial);
}

// In the first row the corners give 10000/160 + 10 = 72.5 at an ordinate of 20 and 10000/640 + 40
// = 55.625 at 80. The least radius is 50, at an ordinate of 50, so a search of corners alone would
// report a low end that is too high.
INSTANTIATE_TEST_SUITE_P(
    InteriorMinimum, RangeMethod,
    ::testing::Values(
        // R = C²/(8M) + M/2 is least at M = C/2.
        RangeCase{"curve-radius", {{"chord", "100"}, {"ordinate", "20..80"}}, 50},
        // D/√(GD − V) is least at D = 2V/G.
        RangeCase{"fall-speed", {{"distance", "30..100"}, {"height", "50"}, {"grade", "2"}}, 50},
        RangeCase{"curve-radius", {{"chord", "90..110"}, {"ordinate", "20..80"}}, 45}));

TEST(RangeMethod, SaysWhereTheCalculationFailsForPartOfTheBox) {
    // The root fails where the height is greater than the distance.
    const Prepared ready = prepared("flip-vault-speed", {{"distance", "50"}, {"height", "0..60"}});
    const ResultRange range = ranges(*ready.calculation, ready.inputs).front();
    EXPECT_TRUE(range.partial);
    ASSERT_TRUE(range.low);
    // The speed rises with the height, so its least value is at height 0: 3.87 · 50 / √50, about
    // 27.4. Towards a height of 50 it grows without bound, and nothing is expected of the high end
    // here.
    EXPECT_EQ(shown_number(range.low->value), shown_number(formulas::flip_vault_speed().work({50_r, 0_r})[formulas::flip_vault_speed().speed]));
}

TEST(RangeMethod, OfAllNineInputsOfTheEnergySpeedIsReachedAtCorners) {
    const Prepared ready = prepared("energy-speed", {{"weight1", "2900..3100"}, {"weight2", "1900..2100"}, {"drag", ".65..0.8"},
                                                     {"left-front", "48..52"}, {"right-front", "48..52"},
                                                     {"right-rear", "38..42"}, {"left-rear", "38..42"},
                                                     {"sideways", "8..12"}, {"incline", "3..6"}});
    const ResultRange range = ranges(*ready.calculation, ready.inputs).front();
    // With one step the grid is just the 512 corners of the nine inputs, so equality below means
    // that both ends lie at corners. The incline starts at 3 ft, since below that it is taken as
    // none and the result would jump inside the box.
    const auto [dense_low, dense_high] = dense_extremes(ready, 0, 1);
    EXPECT_EQ(range.low->value.to_double(), dense_low);
    EXPECT_EQ(range.high->value.to_double(), dense_high);
}

// Inputs approaching a value the calculation has no result for: `input`
// moves toward `at` from the side `side` gives.
struct Pole {
    std::vector<Real> at;
    std::size_t input;
    double side;
};

struct EndsCase {
    const char* calculation;
    Inputs inputs;
    std::size_t result;
    // As the screen shows them, or "none" where the result grows without
    // bound toward `pole`.
    const char* low;
    const char* high;
    std::optional<Pole> pole;
};

class RangeEnds : public ::testing::TestWithParam<EndsCase> {};

// Each end is reached where it says and settled, and no value of a dense
// grid of the box lies beyond it, nor does the grid reach past it (beyond
// one evaluation's rounding). An end without bound is one the closed form
// gives: toward the pole each tenth of the distance left takes the result
// some √10 times as far, as 1/√x or 1/x do, from a tenth to 10^-4.
TEST_P(RangeEnds, AreThoseOfADenseGridOrTheClosedForm) {
    const EndsCase& c = GetParam();
    const Prepared ready = prepared(c.calculation, c.inputs);
    const ResultRange range = ranges(*ready.calculation, ready.inputs).at(c.result);
    EXPECT_TRUE(range.low_settled() && range.high_settled());
    const auto [grid_low, grid_high] = dense_extremes(ready, c.result, ready.inputs.size() > 2 ? 60 : 300);
    for (const auto& [end, expected, grid, sign] :
         {std::tuple{range.low, c.low, grid_low, -1.0}, std::tuple{range.high, c.high, grid_high, 1.0}}) {
        if (std::string(expected) != "none") {
            ASSERT_TRUE(end) << expected;
            EXPECT_EQ(shown_number(end->value), expected);
            EXPECT_EQ(result_at(ready, c.result, end->at), end->value);
            const double value = end->value.to_double();
            EXPECT_LE(sign * grid, sign * value + std::fabs(value) * 1e-6) << expected;
            EXPECT_GE(sign * value, sign * grid) << expected;
            continue;
        }
        EXPECT_FALSE(end);
        EXPECT_TRUE(range.partial);
        ASSERT_TRUE(c.pole);
        std::optional<double> before;
        for (double distance = 0.1; distance > 5e-5; distance /= 10) {
            std::vector<Real> near = c.pole->at;
            near[c.pole->input] = *Real::rounded(near[c.pole->input].to_double() + c.pole->side * distance).value();
            const double value = sign * result_at(ready, c.result, near).value().to_double();
            if (before) {
                EXPECT_GE(value, *before * 3) << distance;
            }
            before = value;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    WhereTheBoxFailsOrASearchSplitsInVain, RangeEnds,
    ::testing::Values(
        // S = 3.87 D / √(D - V) fails where the height is the distance or
        // more, and grows without bound as it comes near it.
        EndsCase{"flip-vault-speed", {{"distance", "uniform(5.5,6)"}, {"height", "uniform(4,5.8)"}}, 0, "16.41902", "none",
                 Pole{{5.8_r, 5.8_r}, 1, -1}},
        // S = 2.74 D / √(G D - V): without bound where the grade and the
        // height are both 0.
        EndsCase{"fall-speed", {{"distance", "15..45"}, {"height", "-3..0"}, {"grade", "0..0.1"}}, 0, "19.37473", "none",
                 Pole{{45_r, 0_r, 0_r}, 1, -1}},
        // Least at D = 2V/G, with V least and G greatest: 5.48 √28 / 67,
        // next to where G D - V turns negative.
        EndsCase{"fall-speed", {{"distance", "0..82"}, {"height", "28..107"}, {"grade", "0..67"}}, 0, ".4327975", "none",
                 Pole{{1_r, 30_r, 30_r}, 1, -1}},
        // The chord must not be 0, yet the least radius, M/2, is reached just
        // above it, where C² × .125 / M is below half of M/2's last digit.
        EndsCase{"curve-radius", {{"chord", "0..10"}, {"ordinate", "1e-30..1"}}, 0, "5E-31", "1.25E+31", {}},
        // The radius does not move with the drag factor.
        EndsCase{"yaw-speed",
                 {{"chord", "65.648..156.68"}, {"ordinate", "triangular(8.8886,21.706,38.434)"},
                  {"drag", "uniform(0.94298,0.98393)"}},
                 0, "32.824", "349.6705", {}},
        // The divisor √D reaches 0, but with the distance it divides: the
        // speed, 3.87 √D, is bounded; least at the smallest Real distance.
        EndsCase{"flip-vault-speed", {{"distance", "0..1"}, {"height", "0"}}, 0, "2.097931E-19", "3.87", {}},
        // The speed fails for a negative drag factor, while the radius grows
        // without bound toward an ordinate of 0 at any drag factor.
        EndsCase{"yaw-speed", {{"chord", "73.4"}, {"ordinate", "0..136"}, {"drag", "-7..170"}}, 0, "36.7", "none",
                 Pole{{73.4_r, 0_r, 81.5_r}, 1, 1}},
        // Below an ordinate of 0 the radius is negative and the speed,
        // √(R f) × 3.87, fails: the least radius is C/2, the greatest has no
        // bound toward 0 from above.
        EndsCase{"yaw-speed", {{"chord", "150"}, {"ordinate", "-20..150"}, {"drag", ".6..0.9"}}, 0, "75", "none",
                 Pole{{150_r, 0_r, 0.75_r}, 1, 1}},
        // The drag factor S² / (30 D) grows without bound toward a test skid
        // of 0 from above too, but there the speed, √(-10 f) × 5.5, fails:
        // it is greatest at the longest test skid below 0.
        EndsCase{"skid-speed", {{"distance", "-10"}, {"test-speed", "20..30"}, {"test-skid", "-5..4"}}, 0, "none",
                 "-2.666667", Pole{{-10_r, 30_r, 0_r}, 2, -1}}));

// What the interval arithmetic says grows without bound, for exact
// functions where the answer is plain; an enclosure that is merely wide
// (x + .1 - x/2 holds 0 as an interval, 1/x - 1/x is 0) must not pass for
// it.
TEST(BoxArithmetic, ShowsAResultWithoutBoundOnlyWhereItHasNone) {
    struct Case {
        const char* function;
        std::function<Sloped(BoxArithmetic&, const Sloped& x, const Sloped& y)> worked_out;
        bool above;
        std::optional<bool> below;  // none: either may be shown
    };
    const ErrorLocation at{};
    const auto reciprocal = [&](BoxArithmetic& box, const Sloped& x) { return box.divide(box.constant(1_r), x, at); };
    const Case cases[] = {
        {"1/x", [&](BoxArithmetic& box, const Sloped& x, const Sloped&) { return reciprocal(box, x); }, true, false},
        {"-1/x", [&](BoxArithmetic& box, const Sloped& x, const Sloped&) { return box.multiply(box.constant(-1_r), reciprocal(box, x), at); },
         false, true},
        {"1/y, y through 0", [&](BoxArithmetic& box, const Sloped&, const Sloped& y) { return reciprocal(box, y); }, true, true},
        {"1/x + y", [&](BoxArithmetic& box, const Sloped& x, const Sloped& y) { return box.add(reciprocal(box, x), y, at); }, true, false},
        {"√(1/x)", [&](BoxArithmetic& box, const Sloped& x, const Sloped&) { return box.square_root(reciprocal(box, x), at); }, true, false},
        {"x/x", [&](BoxArithmetic& box, const Sloped& x, const Sloped&) { return box.divide(x, x, at); }, false, false},
        {"1/(x + .1 - x/2)", [&](BoxArithmetic& box, const Sloped& x, const Sloped&) {
             const Sloped half = box.multiply(x, box.constant(0.5_r), at);
             return reciprocal(box, box.subtract(box.add(x, box.constant(0.1_r), at), half, at));
         }, false, false},
        {"1/x - 1/x", [&](BoxArithmetic& box, const Sloped& x, const Sloped&) {
             return box.add(reciprocal(box, x), box.multiply(reciprocal(box, x), box.constant(-1_r), at), at);
         }, false, false},
        // Worked out only where y is not above 0: never without bound above.
        {"1/y + √-y", [&](BoxArithmetic& box, const Sloped&, const Sloped& y) {
             return box.add(reciprocal(box, y), box.square_root(box.multiply(y, box.constant(-1_r), at), at), at);
         }, false, std::nullopt},
    };
    for (const Case& c : cases) {
        BoxArithmetic box(2);
        // x over [0, 1], y over [-1, 1]; x + .1 - x/2 lies in [.1, .6].
        const Sloped value = c.worked_out(box, box.input(0, 0, 1), box.input(1, -1, 1));
        EXPECT_EQ(value.unbounded_above, c.above) << c.function;
        if (c.below) {
            EXPECT_EQ(value.unbounded_below, *c.below) << c.function;
        }
    }
}

TEST(RangeMethod, OfAResultIsTheSameWhetherOrNotAnInputItDoesNotMoveWithVaries) {
    const Prepared radius = prepared("curve-radius", {{"chord", "65.648..156.68"}, {"ordinate", "triangular(8.8886,21.706,38.434)"}});
    const Prepared yaw = prepared("yaw-speed", {{"chord", "65.648..156.68"}, {"ordinate", "triangular(8.8886,21.706,38.434)"},
                                                {"drag", "uniform(0.94298,0.98393)"}});
    const ResultRange alone = ranges(*radius.calculation, radius.inputs).front();
    const ResultRange with_drag = ranges(*yaw.calculation, yaw.inputs).front();
    for (const auto& [one, other] : {std::pair{alone.low, with_drag.low}, std::pair{alone.high, with_drag.high}}) {
        ASSERT_TRUE(one && other);
        EXPECT_EQ(one->value, other->value);
        EXPECT_EQ(std::vector<Real>(other->at.begin(), other->at.begin() + 2), one->at);
    }
    EXPECT_FALSE(with_drag.partial);
}

// S = 2.74 D / √(G D - V) toward a distance and height of 0: the least
// Real result, 2.74 √(D / G) at the smallest Real distance, lies below every
// value of the box the search can tell apart from it within its
// evaluations, so it says that it has not settled the least, with the
// bound it could show, and never that the speed has no lower bound.
TEST(RangeMethod, SaysWhereItCouldNotSettleAnEnd) {
    const Prepared ready = prepared("fall-speed", {{"distance", "0..10"}, {"height", "0..10"}, {"grade", "10"}});
    const ResultRange range = ranges(*ready.calculation, ready.inputs).front();
    ASSERT_TRUE(range.low && range.low_limit);
    EXPECT_FALSE(range.low_settled());
    EXPECT_EQ(result_at(ready, 0, range.low->at), range.low->value);
    const Real least = *result_at(ready, 0, {Real::min, 0_r, 10_r});
    EXPECT_LE(*range.low_limit, least.to_double());
    EXPECT_LE(least, range.low->value);
    EXPECT_LE(*range.low_limit, dense_extremes(ready, 0, 300).first);
    EXPECT_FALSE(range.high);
    EXPECT_TRUE(range.high_settled());

    const Analysis analysis = analysis_before_monte_carlo(Ready{ready.checked, {point_of(ready)}});
    const Json json = analysis_json(analysis)["results"]["speed"]["range"];
    EXPECT_EQ(json["low_settled"], false);
    EXPECT_EQ(json["low_limit"], *range.low_limit);
    EXPECT_EQ(json["high"], nullptr);
    EXPECT_EQ(json["high_settled"], true);
    EXPECT_FALSE(json.contains("high_limit"));
    const std::string low = shown_number(range.low->value);
    EXPECT_EQ(shown_json(analysis, 0, ValueNames::calculation)["results"][0]["range"]["text"],
              low + " mph to no upper bound; the least is not settled: it lies between " +
                  shown_number(*Real::rounded(*range.low_limit).value()) + " and " + low + " mph");
}

TEST(RangeMethod, IsReportedWithItsEndsSettledOrWithoutBound) {
    const Prepared ready = prepared("flip-vault-speed", {{"distance", "uniform(5.5,6)"}, {"height", "uniform(4,5.8)"}});
    const Analysis analysis = analysis_before_monte_carlo(Ready{ready.checked, {point_of(ready)}});
    const Json json = analysis_json(analysis)["results"]["speed"]["range"];
    EXPECT_EQ(json, Json({{"low", 16.41901969909668}, {"high", nullptr}, {"low_at", {{"distance", 6.0}, {"height", 4.0}}},
                          {"high_at", nullptr}, {"low_settled", true}, {"high_settled", true}, {"partial", true}}));
    EXPECT_EQ(shown_json(analysis, 0, ValueNames::calculation)["results"][0]["range"]["text"], "16.41902 mph to no upper bound");
}

std::string range_texts(const std::vector<ResultRange>& found) {
    std::string text;
    for (const ResultRange& range : found) {
        for (const std::optional<Extreme>& end : {range.low, range.high}) {
            text += end ? shown_number(end->value) : "none";
            for (const Real at : end ? end->at : std::vector<Real>{}) text += " " + shown_number(at);
            text += ";";
        }
        for (const std::optional<double>& limit : {range.low_limit, range.high_limit})
            if (limit) text += "limit " + std::to_string(*limit) + ";";
        text += range.partial ? "partial|" : "whole|";
    }
    return text;
}

// The quick search is the whole search stopped early: where it ends within
// its evaluations it has the same ends at the same inputs, a partial range
// included; where it would need more it gives none rather than a bound.
TEST(RangeMethod, WithinABudgetIsTheWholeSearchOrNone) {
    struct Case {
        const char* calculation;
        Inputs inputs;
        bool within;
    };
    const Case cases[] = {
        {"curve-radius", {{"chord", "90..110"}, {"ordinate", "20..80"}}, true},
        {"flip-vault-speed", {{"distance", "50"}, {"height", "0..60"}}, true},
        {"energy-speed", {{"weight1", "2900..3100"}, {"weight2", "1900..2100"}, {"drag", ".65..0.8"}, {"left-front", "48..52"},
                          {"right-front", "48..52"}, {"right-rear", "38..42"}, {"left-rear", "38..42"}, {"sideways", "8..12"},
                          {"incline", "0..6"}}, true},
        {"energy-speed", {{"weight1", "1000..5000"}, {"weight2", "500..5000"}, {"drag", ".1..1.2"}, {"left-front", "1..200"},
                          {"right-front", "1..200"}, {"right-rear", "1..200"}, {"left-rear", "1..200"}, {"sideways", "0..50"},
                          {"incline", "0..20"}}, false},
        {"flip-vault-speed", {{"distance", "uniform(5.5,6)"}, {"height", "uniform(4,5.8)"}}, true},
        {"yaw-speed", {{"chord", "65.648..156.68"}, {"ordinate", "triangular(8.8886,21.706,38.434)"},
                       {"drag", "uniform(0.94298,0.98393)"}}, true},
        {"fall-speed", {{"distance", "0..10"}, {"height", "0..10"}, {"grade", "10"}}, false},
        // Where the box may fail the radius is still not searched over the
        // drag factor.
        {"yaw-speed", {{"chord", "150"}, {"ordinate", "-20..150"}, {"drag", ".6..0.9"}}, true},
    };
    for (const Case& c : cases) {
        const Prepared ready = prepared(c.calculation, c.inputs);
        const std::optional<std::vector<ResultRange>> quick = ranges_within(*ready.calculation, ready.inputs, 500);
        ASSERT_EQ(quick.has_value(), c.within) << c.calculation;
        if (quick) {
            EXPECT_EQ(range_texts(*quick), range_texts(ranges(*ready.calculation, ready.inputs))) << c.calculation;
        }
    }
}

// S = 5.5 √(D f): ∂S/∂D = 2.75 √(f / D), ∂S/∂f = 2.75 √(D / f).
TEST(Gum, SensitivitiesOfTheSkidSpeedAreItsDerivatives) {
    const Prepared ready = prepared("skid-speed", {{"distance", "normal(100,2)"}, {"drag", "0.65..0.8"}});
    const UncertaintyBudget budget = *uncertainty_budgets(*ready.calculation, ready.inputs).front();
    const double d = 100;
    // The nominal value is read back rather than written as 0.725, because the middle of the range
    // is the Real 0.72500002384…. That small difference alone would exceed the tolerance of 1e-12.
    const double f = ready.inputs[1].nominal.to_double();
    EXPECT_NEAR(budget.lines[0].sensitivity, 2.75 * std::sqrt(f / d), 1e-12);
    EXPECT_NEAR(budget.lines[1].sensitivity, 2.75 * std::sqrt(d / f), 1e-12);
    const double u_d = 2;
    // The range counts as uniform, so its standard uncertainty is half its width over √3, here
    // about 0.0433.
    const double u_f = (ready.inputs[1].high.to_double() - ready.inputs[1].low.to_double()) / 2 / std::sqrt(3.0);
    // The inputs count as independent, so the squares of sensitivity times uncertainty add up. For
    // the distance that is (0.234 · 2)² ≈ 0.219 and for the drag (32.3 · 0.0433)² ≈ 1.956, which
    // gives u ≈ 1.475.
    const double variance = std::pow(budget.lines[0].sensitivity * u_d, 2) + std::pow(budget.lines[1].sensitivity * u_f, 2);
    EXPECT_NEAR(budget.u, std::sqrt(variance), 1e-12);
    // The expanded uncertainty is taken with a coverage factor of 2, so about 2.95 here.
    EXPECT_NEAR(budget.expanded, 2 * std::sqrt(variance), 1e-12);
    // The shares are fractions of one whole, not percentages.
    EXPECT_NEAR(budget.lines[0].share + budget.lines[1].share, 1, 1e-12);
}

// S = 3.87 D / √(D − V): ∂S/∂D = 3.87 (D − 2V) / (2 (D − V)^1.5), ∂S/∂V = 3.87 D / (2 (D − V)^1.5).
TEST(Gum, SensitivitiesOfTheFlipVaultSpeedAreItsDerivatives) {
    const Prepared ready = prepared("flip-vault-speed", {{"distance", "49..51"}, {"height", "normal(5,0.5)"}});
    const UncertaintyBudget budget = *uncertainty_budgets(*ready.calculation, ready.inputs).front();
    // The factor is taken through its Real, as the calculation holds it. The double 3.87 differs
    // from that by more than the tolerance allows.
    const double k = (3.87_r).to_double();
    // The middle of 49..51 is where the derivatives are taken. With it they are about 0.256 for
    // the distance and 0.320 for the height.
    const double d = 50;
    const double v = 5;
    EXPECT_NEAR(budget.lines[0].sensitivity, k * (d - 2 * v) / (2 * std::pow(d - v, 1.5)), 1e-12);
    EXPECT_NEAR(budget.lines[1].sensitivity, k * d / (2 * std::pow(d - v, 1.5)), 1e-12);
}

TEST(MonteCarlo, OfALinearResultOfANormalHasItsMeanSpreadAndInterval) {
    // V = 1.47 S with S normal(60, 2): V is normal(88.2, 2.94).
    constexpr std::uint64_t trials = 200000;
    const Prepared ready = prepared("mph-to-fps", {{"speed", "normal(60,2)"}});
    MonteCarlo monte_carlo(*ready.calculation, ready.inputs, trials, 5);
    // All chunks are run on this thread, and they have to be run before the results are asked for.
    monte_carlo.run_chunks(0, monte_carlo.chunk_count());
    const MonteCarloResult result = monte_carlo.results(0.95).front();
    ASSERT_TRUE(result.statistics);
    const double mean = 60 * (1.47_r).to_double();
    const double sd = 2 * (1.47_r).to_double();
    const double n = trials;
    EXPECT_EQ(result.failed, 0u);
    // The tolerances are five standard errors, sd / √n for the mean and sd / √(2n) for the SD of a
    // normal. That is about 0.033 and 0.023 here. The seed is fixed, so the outcome does not vary
    // from run to run.
    EXPECT_NEAR(result.statistics->mean, mean, 5 * sd / std::sqrt(n));
    EXPECT_NEAR(result.statistics->sd, sd, 5 * sd / std::sqrt(2 * n));
    // A quantile's standard error is √(p(1 - p)/n) / density.
    const double density = std::exp(-1.959964 * 1.959964 / 2) / std::sqrt(2 * std::numbers::pi) / sd;
    const double tolerance = 5 * std::sqrt(0.025 * 0.975 / n) / density;
    EXPECT_NEAR(result.statistics->low.to_double(), mean - 1.959964 * sd, tolerance);
    EXPECT_NEAR(result.statistics->high.to_double(), mean + 1.959964 * sd, tolerance);
    // For a normal the shortest interval is the same as the symmetric one. Its place is less
    // certain, because intervals shifted a little to either side are almost as short, so it gets
    // twice the tolerance.
    EXPECT_NEAR(result.statistics->shortest_low.to_double(), mean - 1.959964 * sd, 2 * tolerance);
}

TEST(MonteCarlo, CountsTheTrialsThatFail) {
    // About a third of the heights lie above the distance, where the root fails.
    const Prepared ready = prepared("flip-vault-speed", {{"distance", "50"}, {"height", "0..75"}});
    MonteCarlo monte_carlo(*ready.calculation, ready.inputs, 30000, 1);
    monte_carlo.run_chunks(0, monte_carlo.chunk_count());
    const MonteCarloResult result = monte_carlo.results(0.95).front();
    // The share expected is 25 / 75. Its standard error over 30000 trials is about 0.0027, so 0.02
    // allows more than seven of them.
    EXPECT_NEAR(static_cast<double>(result.failed) / 30000, 1.0 / 3, 0.02);
}

// Every trial worked out one at a time in the screens' arithmetic, from the
// scalar draws, and the statistics read off the sorted values as JCGM 101
// defines them: what the run's faster way must give to the bit.
MonteCarloResult by_sorting_every_trial(const Prepared& ready, std::uint64_t trials, double coverage) {
    const formulas::Calculation& calculation = *ready.calculation;
    const RandomStream stream(ready.seed);
    const formulas::Quantity result = ready.results().front()->quantity;
    std::vector<double> worked;
    MonteCarloResult found;
    for (std::uint64_t t = 0; t < trials; ++t) {
        // One place for every quantity: the inputs are put in here, and evaluate writes the steps
        // it works out beside them.
        std::vector<Real> values(calculation.quantity_count());
        bool drawn_as_real = true;
        for (std::size_t i = 0; i < ready.inputs.size(); ++i) {
            const InputValue& input = ready.inputs[i];
            // Each draw is found from the trial and input numbers, not taken next in a sequence,
            // so the order of the trials does not matter. The index i counts fixed inputs too, and
            // the run has to number its draws in the same way to agree.
            const double value = input.is_uncertain()
                                     ? real_or_failed(drawn(input, stream, first_draw(t, ready.inputs.size(), i)))
                                     : input.nominal.to_double();
            // A draw that cannot be a Real comes back as NaN. From then on the trial stays marked,
            // so that NaN is not handed to Real::exactly, and it is counted as failed without
            // being evaluated.
            drawn_as_real = drawn_as_real && !std::isnan(value);
            if (drawn_as_real) values[calculation.inputs()[i].quantity.index()] = *Real::exactly(value);
        }
        TrialArithmetic arithmetic;
        if (drawn_as_real && calculation.evaluate(arithmetic, std::span<Real>(values)) == formulas::Outcome::worked)
            worked.push_back(values[result.index()].to_double());
        else
            ++found.failed;
    }
    // With no value worked out there is nothing to take a front or back of, so the statistics stay
    // empty and only the count of failures is given.
    if (worked.empty()) return found;
    std::sort(worked.begin(), worked.end());
    const std::size_t m = worked.size();
    double sum = 0;
    for (const double y : worked) sum += y;
    const double mean = sum / static_cast<double>(m);
    double squares = 0;
    for (const double y : worked) squares += (y - mean) * (y - mean);
    // q is how many places apart the two ends lie in the sorted values: coverage · m if that is
    // whole, otherwise rounded to the nearest. It is held to m - 1 so that both ends exist. Seven
    // values at 0.95 give 6.65, which rounds to 7 and is held to 6.
    const double pm = coverage * static_cast<double>(m);
    const auto q = std::min(static_cast<std::size_t>(pm == std::floor(pm) ? pm : std::floor(pm + 0.5)), m - 1);
    // r is the rank of the low end, counted from 1, which is why 1 is taken off when it is used
    // below. For 5000 values at 0.5, q is 2500 and r is 1250, so the ends are entries 1249 and
    // 3749 and leave nearly equal tails.
    const std::size_t r = (m - q) % 2 == 0 ? std::max<std::size_t>((m - q) / 2, 1) : (m - q + 1) / 2;
    std::size_t shortest = 0;
    // Every interval of q places is tried. Only a strictly shorter one replaces the best so far,
    // so among equal widths the lowest start wins, and the faster way has to settle ties alike.
    for (std::size_t i = 1; i + q < m; ++i)
        if (worked[i + q] - worked[i] < worked[shortest + q] - worked[shortest]) shortest = i;
    const auto real = [](double y) { return *Real::exactly(y); };
    Histogram histogram{real(worked.front()), real(worked.back()), std::vector<std::uint64_t>(histogram_bins, 0)};
    const double width = worked.back() - worked.front();
    for (const double y : worked) {
        // When all values are the same the width is 0, and everything goes into the first bin
        // instead of being divided by zero.
        const double bin = width > 0 ? (y - worked.front()) * (histogram_bins / width) : 0;
        // The greatest value works out to histogram_bins itself, one past the end, and belongs in
        // the last bin.
        ++histogram.counts[std::min(static_cast<std::size_t>(bin), histogram_bins - 1)];
    }
    // The SD divides by m - 1, so a single value has none to work out and gets 0.
    found.statistics = MonteCarloResult::Statistics{mean, m > 1 ? std::sqrt(squares / static_cast<double>(m - 1)) : 0,
                                                    real(worked[r - 1]), real(worked[r + q - 1]),
                                                    real(worked[shortest]), real(worked[shortest + q]), histogram};
    return found;
}

struct StatisticsCase {
    const char* name;
    std::string calculation;
    Inputs inputs;
    std::uint64_t trials;
    double coverage;
};

// GoogleTest finds this by the type of its argument and prints the name of the case where it would
// otherwise print the bytes of the struct.
void PrintTo(const StatisticsCase& c, std::ostream* out) { *out << c.name; }

class MonteCarloStatistics : public ::testing::TestWithParam<StatisticsCase> {};

TEST_P(MonteCarloStatistics, AreThoseOfEveryTrialSorted) {
    const StatisticsCase& c = GetParam();
    const Prepared ready = prepared(c.calculation, c.inputs);
    const MonteCarloResult expected = by_sorting_every_trial(ready, c.trials, c.coverage);
    MonteCarlo monte_carlo(*ready.calculation, ready.inputs, c.trials, ready.seed);
    Workers workers(4);
    run_monte_carlo(monte_carlo, workers, [](double) {});
    const MonteCarloResult found = monte_carlo.results(c.coverage, workers.parallel_for()).front();
    EXPECT_EQ(found.failed, expected.failed);
    ASSERT_EQ(found.statistics.has_value(), expected.statistics.has_value());
    if (!expected.statistics) return;
    const auto& want = *expected.statistics;
    const auto& got = *found.statistics;
    EXPECT_NEAR(got.mean, want.mean, 1e-12 * std::fabs(want.mean));
    EXPECT_NEAR(got.sd, want.sd, 1e-9 * want.sd + 1e-300);
    EXPECT_EQ(got.low, want.low);
    EXPECT_EQ(got.high, want.high);
    EXPECT_EQ(got.shortest_low, want.shortest_low);
    EXPECT_EQ(got.shortest_high, want.shortest_high);
    EXPECT_EQ(got.histogram.low, want.histogram.low);
    EXPECT_EQ(got.histogram.high, want.histogram.high);
    EXPECT_EQ(got.histogram.counts, want.histogram.counts);
}

const Inputs energy_with_incline_only = {
    {"weight1", "3000"},     {"weight2", "2000"},      {"drag", ".7"},  {"left-front", "50"},    {"right-front", "50"},
    {"right-rear", "40"},    {"left-rear", "40"},      {"sideways", "10"}, {"incline", "uniform(0,6)"}};

// The smallest cases test the limits on the ranks: one trial gives q = 0 and has both ends on the
// same value, and two trials at 0.3 give 0.6, rounded to q = 1. At a coverage of 0.01, q is only
// 50 of 5000 places. In the case where all fail, even the least height, 60, is above the distance
// of 50.
INSTANTIATE_TEST_SUITE_P(
    Cases, MonteCarloStatistics,
    ::testing::Values(
        StatisticsCase{"OneTrial", "mph-to-fps", {{"speed", "normal(60,2)"}}, 1, 0.95},
        StatisticsCase{"TwoTrials", "mph-to-fps", {{"speed", "normal(60,2)"}}, 2, 0.3},
        StatisticsCase{"SevenTrials", "mph-to-fps", {{"speed", "normal(60,2)"}}, 7, 0.95},
        StatisticsCase{"TailsThatMeet", "skid-speed", {{"distance", "normal(100,1)"}, {"drag", ".65..0.8"}}, 5000, 0.5},
        StatisticsCase{"NarrowCoverage", "skid-speed", {{"distance", "normal(100,1)"}, {"drag", ".65..0.8"}}, 5000, 0.01},
        StatisticsCase{"ManyParts", "skid-speed", {{"distance", "normal(100,1)"}, {"drag", ".65..0.8"}}, 300001, 0.95},
        // The density rises to the top: the shortest interval ends at the
        // greatest value and begins at the last start.
        StatisticsCase{"ShortestAtTheTop", "mph-to-fps", {{"speed", "triangular(0,60,60)"}}, 300001, 0.95},
        StatisticsCase{"WithFailures", "flip-vault-speed", {{"distance", "50"}, {"height", "0..75"}}, 30000, 0.95},
        StatisticsCase{"AllFail", "flip-vault-speed", {{"distance", "50"}, {"height", "60..75"}}, 100, 0.95},
        // Every trial below 3 ft of incline is taken as none: half the
        // values are one and the same.
        StatisticsCase{"HalfOneValue", "energy-speed", energy_with_incline_only, 20000, 0.95},
        StatisticsCase{"WideSpread", "mph-to-fps", {{"speed", "1E-30..1E30"}}, 20000, 0.99}),
    [](const auto& info) { return std::string(info.param.name); });

std::string monte_carlo_json(const Prepared& ready, unsigned threads) {
    MonteCarlo monte_carlo(*ready.calculation, ready.inputs, ready.trials, ready.seed);
    Workers workers(threads);
    run_monte_carlo(monte_carlo, workers, [](double) {});
    Case settings = ready.checked;
    settings.trials = ready.trials;
    settings.seed = ready.seed;
    Analysis analysis{settings, {point_of(ready)}, ranges(*ready.calculation, ready.inputs),
                      uncertainty_budgets(*ready.calculation, ready.inputs),
                      monte_carlo.results(ready.coverage, workers.parallel_for()), {}};
    return analysis_json(analysis).dump();
}

// A failure on a worker thread would end the process; it reaches the caller
// instead, and the pool serves the next round.
TEST(Workers, AFailureOnAnyThreadReachesTheCallerAndThePoolGoesOn) {
    Workers workers(4);
    for (const std::size_t failing : {std::size_t{0}, std::size_t{500}}) {
        std::atomic<std::size_t> done{0};
        EXPECT_THROW(workers.for_each(1000,
                                      [&](std::size_t i) {
                                          if (i == failing) throw std::bad_alloc();
                                          ++done;
                                      }),
                     std::bad_alloc);
        EXPECT_LT(done.load(), 1000u);
    }
    std::atomic<std::size_t> done{0};
    workers.for_each(1000, [&](std::size_t) { ++done; });
    EXPECT_EQ(done.load(), 1000u);
}

TEST(MonteCarlo, GivesTheSameBitsOnOneThreadAndOnMany) {
    Prepared ready = prepared("energy-speed", {{"weight1", "normal(3000,50)"}, {"weight2", "normal(2000,50)"},
                                               {"drag", ".65..0.8"}, {"left-front", "normal(50,1)"},
                                               {"right-front", "normal(50,1)"}, {"right-rear", "normal(40,1)"},
                                               {"left-rear", "normal(40,1)"}, {"sideways", "triangular(8,10,12)"},
                                               {"incline", "uniform(0,6)"}});
    ready.trials = 300001;
    const std::string one = monte_carlo_json(ready, 1);
    EXPECT_EQ(one, monte_carlo_json(ready, 7));
    // Another seed has to change the text, so the equality above cannot come from a report that is
    // the same whatever is drawn.
    ready.seed = 2;
    EXPECT_NE(one, monte_carlo_json(ready, 7));
}

// The block arithmetic of Monte Carlo against the screens' arithmetic, one
// trial at a time, on random inputs of every kind of size.
TEST(BlockProgram, GivesTheRealsOfTheScreensArithmetic) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> power(-45, 45);
    std::bernoulli_distribution negative(0.2);
    std::bernoulli_distribution zero(0.05);
    for (const formulas::CommandCalculation& command : formulas::command_calculations()) {
        for (const formulas::CalculationVariant& variant : command.variants) {
            const formulas::Calculation& calculation = *variant.calculation;
            const BlockProgram program(calculation);
            std::vector<BlockProgram::Block> blocks = program.blocks();
            std::vector<std::vector<Real>> trials(BlockProgram::lanes);
            for (std::size_t lane = 0; lane < BlockProgram::lanes; ++lane) {
                for (const formulas::InputFacts& input : calculation.inputs()) {
                    const double magnitude = zero(random) ? 0 : std::pow(10.0, power(random) / 5);
                    const Real value = *Real::rounded(negative(random) ? -magnitude : magnitude).value();
                    trials[lane].push_back(value);
                    blocks[input.quantity.index()][lane] = value.to_double();
                }
            }
            program.run(blocks, BlockProgram::lanes);
            for (std::size_t lane = 0; lane < BlockProgram::lanes; ++lane) {
                TrialArithmetic arithmetic;
                std::vector<Real> values(calculation.quantity_count());
                for (std::size_t i = 0; i < calculation.inputs().size(); ++i)
                    values[calculation.inputs()[i].quantity.index()] = trials[lane][i];
                const bool worked = calculation.evaluate(arithmetic, std::span<Real>(values)) == formulas::Outcome::worked;
                for (const formulas::StepFacts& step : calculation.steps()) {
                    const double batch = blocks[step.quantity.index()][lane];
                    if (!worked) continue;
                    EXPECT_EQ(batch, values[step.quantity.index()].to_double()) << command.name;
                }
                const double last = blocks[calculation.steps().back().quantity.index()][lane];
                EXPECT_EQ(std::isnan(last), !worked) << command.name;
            }
        }
    }
}

}  // namespace
}  // namespace korvanex::uncertainty
