// The words that follow a run-time error's report: which operation failed,
// what it was given, and for a square root what its inputs must be like.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formulas/combined_conversions.h"
#include "formulas/failure.h"
#include "formulas/flip_fall.h"
#include "formulas/skid.h"
#include "numbers/answer.h"

namespace korvanex::formulas {
namespace {

// Checks the explanation given for a calculation that fails. Each row names a calculation, the
// inputs that break it and the exact words expected; the test converts the inputs to Reals and
// hands both to failure_reason, which needs no caught error from the caller. Division by zero is
// tested apart, on a small calculation defined here for the purpose.
struct Failing {
    const char* name;
    const Calculation& calculation;
    std::vector<const char*> inputs;
    const char* reason;  // "" where the arithmetic works
};

class FailureReason : public ::testing::TestWithParam<Failing> {};

TEST_P(FailureReason, NamesTheOperationAndWhatItWasGiven) {
    std::vector<Real> inputs;
    // Inputs go in the calculation's own order, and each must read as a number, since the optional
    // is dereferenced unchecked.
    for (const char* text : GetParam().inputs) inputs.push_back(*convert_number_answer(text, {}));
    EXPECT_EQ(failure_reason(GetParam().calculation, inputs), GetParam().reason);
}

// A root is reported with the value under it: 0 × 50 - 10 = -10. Brackets go round a negative
// operand, (-2E+19)^2, but not a positive one, 3E+19^2. In RunningSum each square, 1.69E+38, still
// fits and only their sum is too large; the leading 1 vanishes in rounding.
INSTANTIATE_TEST_SUITE_P(
    EachKindOfFailure, FailureReason,
    ::testing::Values(
        Failing{"FallThatClimbs", fall_speed(), {"50", "10", "0"},
                "square root of G × D - V = -10 (a fall's vertical distance is negative, a climb positive)"},
        Failing{"NegativeSkid", skid_speed(), {"-100", ".7"},
                "square root of D × f = -70 (a skid's length and a drag factor are positive)"},
        Failing{"VaultHigherThanLong", flip_vault_speed(), {"10", "20"},
                "square root of D - V = -10 (a vault's vertical distance is negative for a drop, and a rise is "
                "less than the horizontal distance)"},
        Failing{"ProductTooLarge", skid_speed(), {"1E38", "100"},
                "D × f = 1E+38 × 100 is beyond the largest number, 1.701412E+38"},
        Failing{"NegativeOperandInBrackets", skid_distance(), {"-2E19", ".5"},
                "S^2 = (-2E+19)^2 is beyond the largest number, 1.701412E+38"},
        // The running sum's squares and sums each have one place.
        Failing{"SquareOfALaterSpeed", combined_speed(3), {"1", "2", "3E19"},
                "S3^2 = 3E+19^2 is beyond the largest number, 1.701412E+38"},
        Failing{"RunningSum", combined_speed(3), {"1", "1.3E19", "1.3E19"},
                "S1^2 + S2^2 + S3^2 = 1.69E+38 + 1.69E+38 is beyond the largest number, 1.701412E+38"},
        Failing{"Works", fall_speed(), {"50", "-10", "0"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A formula whose divisor no guard keeps from zero.
struct Halving : Calculation {
    // The static keeps one Formula alive for every Halving that refers to it.
    static const Formula& formula() {
        static const Formula halved{ErrorLocation{0x00FF, 1}, {"H", "half"}, {{"A", "a"}, {"B", "b"}},
                                    [](Term A, Term B) { return A / (B - B); }};
        return halved;
    }
    // Declaration order matters twice: it sets the order of the inputs, and half is initialised
    // from a and b, so it must follow them.
    Quantity a = input("a");
    Quantity b = input("b");
    Quantity half = result("half", formula(), {a, b});
};

// With B = 2 the divisor is 2 - 2; the reason quotes it in the formula's symbols, not its numbers.
TEST(FailureReason, NamesTheDivisorThatIsZero) {
    const Halving halving;
    EXPECT_EQ(failure_reason(halving, {1_r, 2_r}), "division by B - B = 0");
}

}  // namespace
}  // namespace korvanex::formulas
