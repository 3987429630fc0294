// Every calculation straight from the library: the answers as typed at a
// screen, every value it works out with the digits the screen shows, the
// zero guards that leave it without a result, and the run-time errors with
// their reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formulas/collision_energy.h"
#include "formulas/combined_conversions.h"
#include "formulas/crush_damage.h"
#include "formulas/flip_fall.h"
#include "formulas/skid.h"
#include "formulas/yaw_radius.h"
#include "numbers/answer.h"
#include "numbers/display.h"

namespace korvanex::formulas {
namespace {

// Turns rows of typed answers and expected text into tests of the library's calculations.
// outcome_of converts a row's answers to Reals, works its calculation and flattens what comes back
// (values, a missing result or a run-time error) into one string, which a single test body
// compares with the row's outcome. Each instantiation below feeds that body the rows of one group
// of calculations. The two tests at the end call the calculations directly for what the string
// cannot show: which inputs were replaced, and which a screen has to refuse.
struct Case {
    // Becomes the test's name through the lambda that closes each instantiation, so GoogleTest
    // needs it unique within its group and made of letters, digits and underscores.
    const char* name;
    // Held by reference, so whatever a row names here has to live until the tests have run.
    const Calculation& calculation;
    // One text for each input, in the order the calculation takes them: flip_vault_speed reads
    // "50", "5" as D = 50 and V = 5.
    std::vector<const char*> answers;
    // Every worked value, by its formula's symbol: "f=.75"; "no result" for a
    // zero guard, or the report of a run-time error.
    std::string outcome;
};

// The conversion stands outside the try block, so only a RuntimeError raised while working or
// writing out the values becomes an outcome.
std::string outcome_of(const Case& test) {
    std::vector<Real> inputs;
    // The optional is dereferenced unchecked, so every answer in a row must read as a number.
    for (const char* answer : test.answers) inputs.push_back(*convert_number_answer(answer, {}));
    try {
        const Worked worked = test.calculation.work(inputs);
        // Asked before any value is read, because a row stopped by a zero guard has no result to
        // list.
        if (!worked.has_result()) return "no result";
        std::string values;
        // Follows the calculation's own order of steps, so an expected string must keep it too:
        // damage_speed gives S, then L, then H.
        for (const StepFacts& step : test.calculation.steps()) {
            if (!values.empty()) values += " ";
            // Compares displayed digits rather than the Real itself: 55.5^2 / (.8 × 30) is
            // 128.34375 and is expected as 128.3438.
            values.append(step.formula->result().name).append("=").append(shown_number(worked[step.quantity]));
        }
        return values;
    } catch (const RuntimeError& error) {
        // The report carries the fault's address, so a row expecting an error also pins the
        // operation that failed: the squared speed overflows at 0008:0001 in drag_factor and at
        // 0008:0007 in skid_distance.
        return error.report();
    }
}

class Calculations : public ::testing::TestWithParam<Case> {};

TEST_P(Calculations, WorkOutEveryValueAsTheScreenShowsIt) { EXPECT_EQ(outcome_of(GetParam()), GetParam().outcome); }

// The count must match the number of answers in the row: combined(3) goes with three speeds.
const Calculation& combined(std::size_t count) { return combined_speed(count); }

// The drag factor is 30^2 / (40 × 30) = .75, and skid_distance turns .75 back into 40. Zero is
// treated differently by each calculation: a test speed of 0 gives no result, while a skid of 0
// gives S=0. Two negative inputs pass because their product, 70, is positive. 1.31E+19 is chosen
// because its square, about 1.716E+38, just exceeds the largest number, 1.701412E+38.
INSTANTIATE_TEST_SUITE_P(
    Skids, Calculations,
    ::testing::Values(Case{"test_skid", drag_factor(), {"30", "40"}, "f=.75"},
                      Case{"test_skid_rounded", drag_factor(), {"20", "25"}, "f=.5333334"},
                      Case{"zero_test_skid", drag_factor(), {"30", "0"}, "no result"},
                      Case{"zero_test_speed", drag_factor(), {"0", "40"}, "no result"},
                      Case{"test_speed_squared_overflows", drag_factor(), {"1.31E+19", "40"},
                           "Overflow at address 0008:0001"},
                      Case{"accident_skid", skid_speed(), {"100", ".75"}, "S=47.6314"},
                      Case{"accident_skid_2", skid_speed(), {"120", ".67"}, "S=49.31633"},
                      Case{"no_skid_no_guard", skid_speed(), {"0", ".7"}, "S=0"},
                      Case{"both_negative", skid_speed(), {"-100", "-.7"}, "S=46.0163"},
                      Case{"negative_product", skid_speed(), {"100", "-.7"},
                           "Illegal function call at address 0008:0005"},
                      Case{"distance", skid_distance(), {"30", ".75"}, "D=40"},
                      Case{"distance_2", skid_distance(), {"45", ".7"}, "D=96.42857"},
                      Case{"distance_3", skid_distance(), {"55.5", ".8"}, "D=128.3438"},
                      Case{"distance_zero_drag", skid_distance(), {"30", "0"}, "no result"},
                      Case{"distance_speed_overflows", skid_distance(), {"1.31E+19", ".75"},
                           "Overflow at address 0008:0007"}),
    [](const auto& info) { return std::string(info.param.name); });

// The radius question's calculation, 252.5 offered.
const Calculation& yaw_at_offered_radius() {
    // Built on the first call and kept until the program ends, since a Case stores only a
    // reference to it.
    static const YawSpeedAtOfferedRadius calculation(252.5_r);
    return calculation;
}

// For chord 100 and ordinate 5 the radius is 100^2 / (8 × 5) + 5 / 2 = 252.5; a negative ordinate
// flips the sign of both terms. The last two rows show the offered radius at work: an answer of 0
// keeps 252.5 and so matches the yaw row, while 300 replaces it and matches yaw_3. Plain yaw_speed
// takes the same 0 literally and gives S=0.
INSTANTIATE_TEST_SUITE_P(
    YawAndRadius, Calculations,
    ::testing::Values(Case{"radius", curve_radius(), {"100", "5"}, "R=252.5"},
                      Case{"radius_2", curve_radius(), {"150", "10.5"}, "R=273.1072"},
                      Case{"radius_3", curve_radius(), {"80", "1.5"}, "R=534.0833"},
                      Case{"negative_ordinate", curve_radius(), {"100", "-5"}, "R=-252.5"},
                      Case{"zero_chord", curve_radius(), {"0", "5"}, "no result"},
                      Case{"zero_ordinate", curve_radius(), {"100", "0"}, "no result"},
                      Case{"chord_squared_overflows", curve_radius(), {"1.31E+19", "5"},
                           "Overflow at address 0009:0001"},
                      Case{"yaw", yaw_speed(), {"252.5", ".7"}, "S=51.45063"},
                      Case{"yaw_2", yaw_speed(), {"252.5", ".75"}, "S=53.25646"},
                      Case{"yaw_3", yaw_speed(), {"300", ".7"}, "S=56.08163"},
                      Case{"yaw_no_radius", yaw_speed(), {"0", ".7"}, "S=0"},
                      Case{"yaw_negative_radius", yaw_speed(), {"-252.5", ".7"},
                           "Illegal function call at address 0009:0007"},
                      Case{"yaw_keeps_the_radius_offered", yaw_at_offered_radius(), {"0", ".7"}, "S=51.45063"},
                      Case{"yaw_answered_radius", yaw_at_offered_radius(), {"300", ".7"}, "S=56.08163"}),
    [](const auto& info) { return std::string(info.param.name); });

// What decides each outcome is the value under the root, D - V for a flip and G × D - V for a
// fall. Zero gives no result, as in 2 × 50 - 100; a negative value is an error, as in 2 × 40 - 100
// = -20. fall_zero_root_signs reaches zero from two negative inputs: -.2 × 50 - (-10).
INSTANTIATE_TEST_SUITE_P(
    FlipAndFall, Calculations,
    ::testing::Values(Case{"flip", flip_vault_speed(), {"50", "5"}, "S=28.84528"},
                      Case{"flip_down", flip_vault_speed(), {"50", "-5"}, "S=26.09153"},
                      Case{"flip_down_2", flip_vault_speed(), {"30", "-2.5"}, "S=20.36529"},
                      Case{"flip_level", flip_vault_speed(), {"100", "0"}, "S=38.7"},
                      Case{"flip_no_distance", flip_vault_speed(), {"0", "-4"}, "S=0"},
                      Case{"flip_equal", flip_vault_speed(), {"5", "5"}, "no result"},
                      Case{"flip_higher", flip_vault_speed(), {"5", "50"},
                           "Illegal function call at address 000A:0002"},
                      Case{"fall_level", fall_speed(), {"50", "-10", "0"}, "S=43.3232"},
                      Case{"fall_graded", fall_speed(), {"50", "-10", ".02"}, "S=41.30705"},
                      Case{"fall_downhill", fall_speed(), {"60", "-8", "-.05"}, "S=73.52191"},
                      Case{"fall_steep", fall_speed(), {"40", "-5", "2"}, "S=11.88779"},
                      Case{"fall_up", fall_speed(), {"40", "5", "2"}, "S=12.65552"},
                      Case{"fall_zero_root", fall_speed(), {"50", "100", "2"}, "no result"},
                      Case{"fall_zero_root_signs", fall_speed(), {"50", "-10", "-.2"}, "no result"},
                      Case{"fall_negative_root", fall_speed(), {"40", "100", "2"},
                           "Illegal function call at address 000A:0007"}),
    [](const auto& info) { return std::string(info.param.name); });

// Squaring drops the signs, so -3 and 4 still give 5. The first and the fourth square overflow at
// the same address, because all squares of the running sum share one place.
INSTANTIATE_TEST_SUITE_P(
    Speeds, Calculations,
    ::testing::Values(Case{"two", combined(2), {"3", "4"}, "S=5"},
                      Case{"two_negative", combined(2), {"-3", "4"}, "S=5"},
                      Case{"two_zero", combined(2), {"0", "0"}, "S=0"},
                      Case{"three", combined(3), {"30", "40", "50"}, "S=70.71068"},
                      Case{"four", combined(4), {"1", "2", "2", "4"}, "S=5"},
                      Case{"first_square_overflows", combined(2), {"1.31E+19", "1"}, "Overflow at address 000B:0001"},
                      Case{"fourth_square_overflows", combined(4), {"1", "2", "3", "1.31E+19"},
                           "Overflow at address 000B:0001"},
                      Case{"mph", mph_to_fps(), {"100"}, "V=147"},
                      Case{"mph_negative", mph_to_fps(), {"-10"}, "V=-14.7"},
                      Case{"fps", fps_to_mph(), {"147"}, "S=100"},
                      Case{"fps_zero", fps_to_mph(), {"0"}, "S=0"}),
    [](const auto& info) { return std::string(info.param.name); });

// The two zeros differ: a zero factor is replaced by 1 and still gives a speed, while a zero
// weight gives no result. L and H lie a fifth below and above S.
INSTANTIATE_TEST_SUITE_P(
    CrushDamage, Calculations,
    ::testing::Values(Case{"reduced", reduced_energy_factor(), {"6000"}, "E=4500"},
                      Case{"range", damage_speed(), {"3000", "6000"}, "S=11.34901 L=9.079207 H=13.61881"},
                      Case{"zero_factor_taken_as_one", damage_speed(), {"3000", "0"},
                           "S=.1465151 L=.1172121 H=.1758181"},
                      Case{"zero_weight", damage_speed(), {"0", "6000"}, "no result"},
                      Case{"negative_weight", damage_speed(), {"-3000", "6000"},
                           "Illegal function call at address 000C:0005"}),
    [](const auto& info) { return std::string(info.param.name); });

// weight1, weight2, drag, four skids round the vehicle, sideways, incline.
INSTANTIATE_TEST_SUITE_P(
    CollisionEnergy, Calculations,
    ::testing::Values(
        Case{"worked_example", energy_speed(), {"3000", "2000", ".7", "50", "50", "40", "40", "10", "0"},
             "WF=900.0001 WR=600 ELF=31500 ERF=31500 ERR=16800 ELR=16800 EI=0 ES=14000 EK=96600 ET=110600 "
             "S=33.39486"},
        Case{"climb_below_three_does_not_count", energy_speed(), {"3000", "2000", ".7", "0", "0", "0", "0", "0", "2.9"},
             "WF=900.0001 WR=600 ELF=0 ERF=0 ERR=0 ELR=0 EI=0 ES=0 EK=0 ET=0 S=0"},
        Case{"climb_of_three_counts", energy_speed(), {"3000", "2000", ".7", "0", "0", "0", "0", "0", "3"},
             "WF=900.0001 WR=600 ELF=0 ERF=0 ERR=0 ELR=0 EI=9000 ES=0 EK=0 ET=9000 S=9.526279"},
        Case{"climb_only", energy_speed(), {"3000", "2000", ".7", "0", "0", "0", "0", "0", "10"},
             "WF=900.0001 WR=600 ELF=0 ERF=0 ERR=0 ELR=0 EI=30000 ES=0 EK=0 ET=30000 S=17.39253"},
        Case{"zero_weight_1", energy_speed(), {"0", "2000", ".7", "50", "50", "40", "40", "10", "0"}, "no result"},
        Case{"zero_weight_2", energy_speed(), {"3000", "0", ".7", "50", "50", "40", "40", "0", "0"}, "no result"},
        Case{"negative_drag", energy_speed(), {"3000", "2000", "-.7", "50", "50", "40", "40", "10", "0"},
             "Illegal function call at address 000D:0014"}),
    [](const auto& info) { return std::string(info.param.name); });

// A replacement records the quantity, the value given and the value used instead, which the worked
// results alone would not reveal.
TEST(Rules, ReplacedValuesAreNotedWithWhatWasGiven) {
    // The incline height is the ninth input; the zero drag and skids before it are accepted as
    // they are, so it is the one value replaced.
    const Worked incline = energy_speed().work({3000_r, 2000_r, 0_r, 0_r, 0_r, 0_r, 0_r, 0_r, 2.9_r});
    // Asserted rather than expected, because the lines below index the first replacement.
    ASSERT_EQ(incline.replacements().size(), 1u);
    EXPECT_EQ(incline.replacements()[0].quantity, energy_speed().incline_height);
    EXPECT_EQ(incline.replacements()[0].given, 2.9_r);
    EXPECT_EQ(incline.replacements()[0].taken, 0_r);
    // The limit itself counts: a height of exactly 3 is left alone.
    EXPECT_TRUE(energy_speed().work({3000_r, 2000_r, 0_r, 0_r, 0_r, 0_r, 0_r, 0_r, 3_r}).replacements().empty());
    const Worked factor = damage_speed().work({3000_r, 0_r});
    ASSERT_EQ(factor.replacements().size(), 1u);
    EXPECT_EQ(factor.replacements()[0].taken, 1_r);
}

// refuses needs just one quantity and its value, so it can be asked before the remaining inputs
// are known.
TEST(Guards, AScreenLearnsOfAZeroInputRightAfterItsQuestion) {
    EXPECT_TRUE(energy_speed().refuses(energy_speed().weight_1, 0_r));
    // The guard tests for exact zero, with no tolerance: even 1E-38 is let through.
    EXPECT_FALSE(energy_speed().refuses(energy_speed().weight_1, 1E-38_r));
    // Not every zero is refused; a drag of 0 leaves the calculation workable.
    EXPECT_FALSE(energy_speed().refuses(energy_speed().drag, 0_r));
    EXPECT_TRUE(damage_speed().refuses(damage_speed().weight, 0_r));
}

}  // namespace
}  // namespace korvanex::formulas
