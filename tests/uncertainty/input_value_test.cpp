// What an input's text is taken as: a number as a screen reads it, with a
// unit converted by the exact factor, a range or a distribution, and the
// reason for every text refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>

#include "uncertainty/request/input_value.h"

namespace korvanex::uncertainty {
namespace {

using formulas::Unit;
using namespace literals;

// One accepted text and what it must be read as. A fixed number has nominal, low and high all the
// same; the other spreads give three values that need not be evenly spaced, as triangular(8,9,12)
// shows with 9 between 8 and 12.
struct Read {
    const char* text;
    // The unit the input is wanted in, not the one typed: 30.48m for an input in feet must come
    // out as 30.48 / 0.3048 = 100.
    Unit unit;
    Spread spread;
    // The middle for a range or uniform (2 and 4 give 3), the mean for normal, the mode for
    // triangular.
    double nominal;
    // For normal the ends lie three standard deviations from the mean: normal(100,2) gives 100 - 3
    // × 2 = 94 and 100 + 3 × 2 = 106.
    double low;
    double high;
};

class InputValues : public ::testing::TestWithParam<Read> {};

TEST_P(InputValues, AreReadAsTheScreensReadNumbers) {
    const Read& read = GetParam();
    const ReadValue value = read_input_value(read.text, read.unit);
    // Stops here on a refusal, because the std::get below would throw. The refusal's text is
    // fetched only when the check fails, so a passing row never asks the variant for the
    // alternative it does not hold.
    ASSERT_TRUE(std::holds_alternative<InputValue>(value)) << std::get<std::string>(value);
    const InputValue& input = std::get<InputValue>(value);
    EXPECT_EQ(input.spread, read.spread);
    // Compared without a tolerance, so rounding counts: .7 has to arrive as
    // 0.699999988079071044921875, and a value kept as the double 0.7 would fail.
    EXPECT_EQ(input.nominal.to_double(), read.nominal);
    EXPECT_EQ(input.low.to_double(), read.low);
    EXPECT_EQ(input.high.to_double(), read.high);
}

// Each double below is a Real's exact value.
INSTANTIATE_TEST_SUITE_P(
    Table, InputValues,
    ::testing::Values(Read{"100", Unit::feet, Spread::fixed, 100, 100, 100},
                      Read{".7", Unit::none, Spread::fixed, 0.699999988079071044921875, 0.699999988079071044921875,
                           0.699999988079071044921875},
                      Read{"1E3", Unit::feet, Spread::fixed, 1000, 1000, 1000},
                      Read{"5%", Unit::none, Spread::fixed, 5, 5, 5},
                      Read{"1E-39", Unit::none, Spread::fixed, 0, 0, 0},
                      Read{"30.48m", Unit::feet, Spread::fixed, 100, 100, 100},
                      Read{"72kmh", Unit::mph, Spread::fixed, 44.738727569580078125, 44.738727569580078125,
                           44.738727569580078125},
                      Read{"22fps", Unit::mph, Spread::fixed, 15, 15, 15},
                      Read{"44.704mps", Unit::mph, Spread::fixed, 100, 100, 100},
                      Read{"15mph", Unit::feet_per_second, Spread::fixed, 22, 22, 22},
                      Read{"45.359237kg", Unit::pounds, Spread::fixed, 100, 100, 100},
                      Read{"0.65..0.8", Unit::none, Spread::range, 0.725000023841857910156250, 0.64999997615814208984375,
                           0.800000011920928955078125},
                      Read{"30m..40m", Unit::feet, Spread::range, 114.8293914794921875, 98.42519378662109375,
                           131.2335968017578125},
                      Read{"uniform(2,4)", Unit::feet, Spread::uniform, 3, 2, 4},
                      Read{"normal(100,2)", Unit::feet, Spread::normal, 100, 94, 106},
                      Read{"normal(30m,1m)", Unit::feet, Spread::normal, 98.42519378662109375, 88.58267211914062500,
                           108.26771545410156250},
                      Read{"triangular(8,9,12)", Unit::feet, Spread::triangular, 9, 8, 12}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// One text that must be refused. The unit is part of the case because it decides the reason:
// 72km/h gets the suggestion 72kmh where mph is wanted, but where feet are wanted it is told that
// km/h is no unit of a length.
struct Refused {
    const char* text;
    Unit unit;
    // The complete message, compared character for character, so any rewording in the reader has
    // to be made here too.
    const char* reason;
};

class RefusedInputValues : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedInputValues, SayWhy) {
    const ReadValue value = read_input_value(GetParam().text, GetParam().unit);
    ASSERT_TRUE(std::holds_alternative<std::string>(value));
    EXPECT_EQ(std::get<std::string>(value), GetParam().reason);
}

// Cases are named by their position, so a row put in the middle renames those after it. Size is
// judged after conversion: 1.7E38mph is smaller than the refused 1E39, but in feet per second it
// is 1.7E38 × 22 / 15, about 2.49E38, and is refused as too large as well. A suggestion inside a
// distribution covers just the number at fault: 3ft, not the whole triangular text.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedInputValues,
    ::testing::Values(Refused{"12a", Unit::feet, "'a' is no unit of a length (ft, m)"},
                      Refused{"1,2", Unit::feet, "not a number"},
                      Refused{"1E39", Unit::feet, "too large: Overflow"},
                      Refused{"", Unit::feet, "a number is missing"},
                      Refused{"m", Unit::feet, "a number is missing"},
                      Refused{"30kg", Unit::feet, "'kg' is no unit of a length (ft, m)"},
                      Refused{"0.7m", Unit::none, "'m' is no unit of a number without a unit"},
                      Refused{"3m", Unit::energy_factor, "'m' is no unit of a number without a unit"},
                      Refused{"0.8..0.65", Unit::none, "LOW is greater than HIGH"},
                      Refused{"uniform(4,2)", Unit::none, "LOW is greater than HIGH"},
                      Refused{"triangular(1,5,3)", Unit::none, "MODE is outside LOW..HIGH"},
                      Refused{"normal(10,0)", Unit::none, "SD must be greater than 0"},
                      Refused{"normal(10,-1)", Unit::none, "SD must be greater than 0"},
                      Refused{"normal(10)", Unit::none, "normal takes 2 numbers"},
                      Refused{"normal(10,1", Unit::none, "normal( needs its closing bracket"},
                      Refused{"1.7E38mph", Unit::feet_per_second, "too large: Overflow"},
                      // A unit or a distribution's name written otherwise than the
                      // program writes it gets the text meant, another word the
                      // names there are.
                      Refused{"100FT", Unit::feet, "'FT' is no unit; did you mean '100ft'?"},
                      Refused{"30 M", Unit::feet, "'M' is no unit; did you mean '30m'?"},
                      Refused{"1E3Ft", Unit::feet, "'Ft' is no unit; did you mean '1E3ft'?"},
                      Refused{"72km/h", Unit::mph, "'km/h' is no unit; did you mean '72kmh'?"},
                      Refused{"22FT/S", Unit::mph, "'FT/S' is no unit; did you mean '22fps'?"},
                      Refused{"72km/h", Unit::feet, "'km/h' is no unit of a length (ft, m)"},
                      Refused{"30KG", Unit::feet, "'KG' is no unit of a length (ft, m)"},
                      Refused{"100feet", Unit::feet, "'feet' is no unit of a length (ft, m)"},
                      Refused{".7FT", Unit::none, "'FT' is no unit of a number without a unit"},
                      Refused{"abc", Unit::feet, "not a number"},
                      Refused{"Normal(100,1)", Unit::feet, "'Normal' is no distribution; did you mean 'normal(100,1)'?"},
                      Refused{"normal (100,1)", Unit::feet, "'normal ' is no distribution; did you mean 'normal(100,1)'?"},
                      Refused{"UNIFORM(1,2)", Unit::feet, "'UNIFORM' is no distribution; did you mean 'uniform(1,2)'?"},
                      Refused{"gauss(100,1)", Unit::feet, "'gauss' is no distribution (normal, uniform or triangular)"},
                      Refused{"triangular(1,2,3FT)", Unit::feet, "'FT' is no unit; did you mean '3ft'?"},
                      Refused{"(1,2)", Unit::feet, "not a number"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(StandardUncertainty, FollowsEachDistribution) {
    // Meant for texts that are accepted: a refused one makes std::get throw, which ends the test
    // as a failure.
    const auto value = [](const char* text) { return std::get<InputValue>(read_input_value(text, Unit::feet)); };
    EXPECT_EQ(value("100").standard_uncertainty(), 0);
    // A plain range counts as uniform: half its width over √3, here (4 - 2) / 2 / √3, about 0.577.
    // The next line expects the same of the distribution written out.
    EXPECT_DOUBLE_EQ(value("2..4").standard_uncertainty(), 1 / std::sqrt(3.0));
    EXPECT_DOUBLE_EQ(value("uniform(2,4)").standard_uncertainty(), 1 / std::sqrt(3.0));
    // The standard deviation itself, not the three-deviation reach that low and high hold.
    EXPECT_DOUBLE_EQ(value("normal(100,2)").standard_uncertainty(), 2);
    // a = 8, c = 9, b = 12: (64 + 144 + 81 - 96 - 72 - 108) / 18 = 13 / 18.
    EXPECT_DOUBLE_EQ(value("triangular(8,9,12)").standard_uncertainty(), std::sqrt(13.0 / 18));
}

// The worksheet writes a row's numbers into one text and takes a saved text
// apart again: each number must come back as it was, a low end with a point
// of its own ("2.") included.
TEST(ValueText, IsTakenApartIntoTheNumbersItWasMadeOf) {
    // Points make the range rows hard. Written as LOW..HIGH, "2." and "5" give 2...5, which cut at
    // the first two dots would turn into 2 and .5. "2." and ".5" give 2....5, where neither the
    // first nor the last two dots are the right place to cut.
    const std::vector<std::pair<Spread, std::vector<std::string>>> values = {
        {Spread::fixed, {"100"}},          {Spread::range, {"2.", "5"}},          {Spread::range, {"2.", ".5"}},
        {Spread::range, {"-3", "-1"}},     {Spread::uniform, {"30m", "40m"}},     {Spread::normal, {"1E3", "5%"}},
        {Spread::triangular, {"1", "2", "3"}},
    };
    for (const auto& [spread, numbers] : values) {
        const std::string text = value_text(spread, numbers);
        const auto parts = std::get<ValueParts>(value_parts(text));
        EXPECT_EQ(parts.spread, spread) << text;
        // Must stop the test on a mismatch, since the loop below indexes both lists by the length
        // of one.
        ASSERT_EQ(parts.numbers.size(), numbers.size()) << text;
        // Both sides go through number_and_unit and the number parts are compared; the unit of 30m
        // plays no part in this check.
        for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(number_and_unit(parts.numbers[i]).number,
                                                                   number_and_unit(numbers[i]).number) << text;
        // Ties number_count to the table: 1 for fixed, 2 for range, uniform and normal, 3 for
        // triangular.
        EXPECT_EQ(number_count(spread), numbers.size());
    }
}

TEST(UnitChoices, OfferTheInputsOwnUnitFirstAndEveryOtherOfItsMeasure) {
    // Keeps the order in which the choices are offered, which the comparisons below depend on. The
    // views are used after the loop has ended, so the names must refer to text that outlives it.
    const auto names = [](Unit unit) {
        std::vector<std::string_view> found;
        for (const UnitChoice& choice : unit_choices(unit)) found.push_back(choice.name);
        return found;
    };
    EXPECT_EQ(names(Unit::feet), (std::vector<std::string_view>{"ft", "m"}));
    EXPECT_EQ(names(Unit::feet_per_second), (std::vector<std::string_view>{"fps", "mph", "kmh", "mps"}));
    // What is shown can differ from what is typed: the reader takes 72kmh but refuses 72km/h.
    EXPECT_EQ(unit_choices(Unit::mph)[1].shown, "km/h");
    // An input without a unit has nothing to choose from, so the list is empty rather than holding
    // a blank entry.
    EXPECT_TRUE(unit_choices(Unit::none).empty());
}

}  // namespace
}  // namespace korvanex::uncertainty
