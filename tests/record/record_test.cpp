// The case record as the program writes it: one entry per calculation with
// a result, exactly as a person reads it back.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "record_test_support.h"

namespace korvanex::testing {
namespace {

// Builds the whole expected entry. The item and the case line come without a line break, but the
// body must end with one, because the closing line is appended directly to it. The date is
// MemorySink::time and the version is the build's own macro, so neither is written out in the
// cases. The case line is passed complete, with its "Case: " in front.
std::string entry(std::string_view item, std::string_view body, std::string_view case_line = "Case: none given") {
    return std::string("==== KORVANEX record entry ====\n")
        .append("Date: ").append(MemorySink::time).append("\n")
        .append(case_line).append("\n")
        .append("Program: korvanex " KORVANEX_VERSION "\n")
        .append(item).append("\n")
        .append(body)
        .append("==== end of entry ====\n");
}

// The keys are what is typed from the menu on, with \r for Enter, and the first number picks the
// item. Enters that answer no recorded question leave no line, such as the three after 11. The
// name becomes part of the test's name, so it may hold only letters, digits and underscores and
// must be unique. The body's raw string begins right after its parenthesis and closes on a new
// line, which gives it the final line break that entry needs.
struct RecordCase {
    const char* name;
    const char* keys;
    const char* item;
    const char* body;
};

// The figures are those of Reals with 24-bit significands, not of decimal arithmetic. In item 12
// the Real nearest .3 lies slightly above it, so 3000 × .3 comes to about 900.00006 and shows as
// 900.0001. Such digits are part of the expected text and must not be tidied to 900.
class RecordOfEachItem : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordOfEachItem, HasTheAnswersFormulasValuesAndResultsAsShown) {
    const RecordedRun run = run_recorded(GetParam().keys);
    // An assertion rather than an expectation, since front() on an empty vector is undefined. It
    // also catches a calculation that is written twice.
    ASSERT_EQ(run.entries.size(), 1u);
    EXPECT_EQ(run.entries.front(), entry(GetParam().item, GetParam().body));
}

// A worked example of each item, back at the menu afterwards.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, RecordOfEachItem,
    ::testing::Values(
    RecordCase{"skid_speed", "1\rN\r.75\r100\r\r", "Item: 1 SPEED FROM SKIDS",
               R"(Asked: DO YOU NEED DRAG FACTOR FIRST? (Y OR N)? N
Asked: WHAT WAS THE DRAG FACTOR? .75
Asked: WHAT WAS THE LENGTH OF THE ACCIDENT SKID? 100
Formula: S = √(D × f) × 5.5, where S = speed of the car (M.P.H.), D = length of the accident skid (FEET), f = drag factor
With values: S = √(100 × .75) × 5.5 = 47.6314 M.P.H.
Result: speed of the car = 47.6314 M.P.H. (76.65531 km/h)
)"},
    RecordCase{"yaw_with_radius", "2\rY\r100\r10\r\r.7\r\r", "Item: 2 SPEED FROM YAW",
               R"(Asked: DO YOU NEED TO FIGURE RADIUS FIRST? (Y OR N)? Y
Asked: WHAT IS THE CHORD? 100
Asked: WHAT IS THE MIDDLE ORDINATE? 10
Formula: R = C^2 × .125 / M + M × .5, where R = radius of the curve (FEET), C = chord (FEET), M = middle ordinate (FEET)
With values: R = 100^2 × .125 / 10 + 10 × .5 = 130 FEET
Shown: radius of the curve = 130 FEET
Asked: WHAT IS THE RADIUS (PRESS <ENTER> IF 130 )? (taken as 130)
Asked: WHAT IS THE DRAG FACTOR? .7
Formula: S = √(R × f) × 3.87, where S = speed of the car (M.P.H.), R = radius (FEET), f = drag factor
With values: S = √(130 × .7) × 3.87 = 36.91745 M.P.H.
Result: speed of the car = 36.91745 M.P.H. (59.41287 km/h)
)"},
    RecordCase{"flip_vault", "3\r50\r5\r\r", "Item: 3 SPEED/ FLIP-VAULT",
               R"(Asked: WHAT IS THE HORIZONTAL DISTANCE FROM  POI TO POR? 50
Asked: WHAT IS THE  VERTICAL DISTANCE FROM POI TO POR?(IF -INDICATE)? 5
Formula: S = D / √(D - V) × 3.87, where S = speed of the car (M.P.H.), D = horizontal distance from POI to POR (FEET), V = vertical distance from POI to POR (FEET)
With values: S = 50 / √(50 - 5) × 3.87 = 28.84528 M.P.H.
Result: speed of the car = 28.84528 M.P.H. (46.42197 km/h)
)"},
    RecordCase{"fall", "4\r60\r-8\r-.05\r\r", "Item: 4 SPEED/ FALL",
               R"(Asked: WHAT IS THE HORIZONTAL  DISTANCE FROM POI TO POR? 60
Asked: WHAT IS THE VERTICAL  DISTANCE? (INDICATE IF NEGATIVE)? -8
Asked: WHAT IS GRADE OF ROAD (IN + OR - %)? -.05
Formula: S = D / √(G × D - V) × 2.74, where S = speed of the car (M.P.H.), D = horizontal distance from POI to POR (FEET), V = vertical distance (FEET), G = grade of the road as a decimal fraction (.05 for 5 %)
With values: S = 60 / √((-.05) × 60 - (-8)) × 2.74 = 73.52191 M.P.H.
Result: speed of the car = 73.52191 M.P.H. (118.322 km/h)
)"},
    RecordCase{"combined_speed", "5\r3\r30\r40\r50\r\r", "Item: 5 COMBINED SPEED",
               R"(Asked: HOW MANY DIFFERENT SPEEDS ARE THERE? 3
Asked: WHAT IS SPEED # 1? 30
Asked: WHAT IS SPEED # 2? 40
Asked: WHAT IS SPEED # 3? 50
Formula: S = √(S1^2 + S2^2 + S3^2), where S = combined speed (M.P.H.), S1 = speed # 1 (M.P.H.), S2 = speed # 2 (M.P.H.), S3 = speed # 3 (M.P.H.)
With values: S = √(30^2 + 40^2 + 50^2) = 70.71068 M.P.H.
Result: speed of the car = 70.71068 M.P.H. (113.7978 km/h)
)"},
    RecordCase{"curve_radius", "6\r100\r10\r0\r.7\r\r", "Item: 6 RADIUS OF A CURVE",
               R"(Asked: WHAT IS THE CHORD? 100
Asked: WHAT IS THE MIDDLE ORDINATE? 10
Formula: R = C^2 × .125 / M + M × .5, where R = radius of the curve (FEET), C = chord (FEET), M = middle ordinate (FEET)
With values: R = 100^2 × .125 / 10 + 10 × .5 = 130 FEET
Shown: radius of the curve = 130 FEET
Asked: WHAT IS THE RADIUS (PRESS <ENTER> IF 130 )? 0 (taken as 130)
Asked: WHAT IS THE DRAG FACTOR? .7
Formula: S = √(R × f) × 3.87, where S = speed of the car (M.P.H.), R = radius (FEET), f = drag factor
With values: S = √(130 × .7) × 3.87 = 36.91745 M.P.H.
Result: speed of the car = 36.91745 M.P.H. (59.41287 km/h)
)"},
    RecordCase{"drag_factor", "7\r30\r40\r.75\r100\r\r", "Item: 7 FIND DRAG FACTOR",
               R"(Asked: AT WHAT SPEED WAS TEST SKID MADE? 30
Asked: WHAT WAS LENGTH OF TEST SKID? 40
Formula: f = S^2 / (D × 30), where f = drag factor, S = speed of the test skid (M.P.H.), D = length of the test skid (FEET)
With values: f = 30^2 / (40 × 30) = .75
Shown: drag factor = .75
Asked: WHAT WAS THE DRAG FACTOR? .75
Asked: WHAT WAS THE LENGTH OF THE ACCIDENT SKID? 100
Formula: S = √(D × f) × 5.5, where S = speed of the car (M.P.H.), D = length of the accident skid (FEET), f = drag factor
With values: S = √(100 × .75) × 5.5 = 47.6314 M.P.H.
Result: speed of the car = 47.6314 M.P.H. (76.65531 km/h)
)"},
    RecordCase{"skid_distance", "8\r.75\r30\r\r", "Item: 8 DISTANCE OF SKID",
               R"(Asked: WHAT IS THE DRAG FACTOR? .75
Asked: WHAT IS THE SPEED? 30
Formula: D = S^2 / (f × 30), where D = distance of the skid (FEET), S = speed (M.P.H.), f = drag factor
With values: D = 30^2 / (.75 × 30) = 40 FEET
Result: distance of the skid = 40 FEET (12.192 m)
)"},
    RecordCase{"mph_to_fps", "9\r100\r\r", "Item: 9 CHANGE MPH TO F.P.S.",
               R"(Asked: WHAT IS THE SPEED IN M.P.H.? 100
Formula: V = S × 1.47, where V = speed (F.P.S.), S = speed (M.P.H.)
With values: V = 100 × 1.47 = 147 F.P.S.
Result: speed = 147 F.P.S. (44.8056 m/s)
)"},
    RecordCase{"fps_to_mph", "10\r147\r\r", "Item: 10 CHANGE FPS TO M.P.H.",
               R"(Asked: WHAT IS THE SPEED IN F.P.S.? 147
Formula: S = V × .6802721, where S = speed (M.P.H.), V = speed (F.P.S.)
With values: S = 147 × .6802721 = 100 M.P.H.
Result: speed of the car = 100 M.P.H. (160.9344 km/h)
)"},
    RecordCase{"crush_damage", "11\r\r\r\rYES\r6000\r3000\r1\r", "Item: 11 FIND SPEED FROM DAMAGE",
               R"(Asked: WAS COLLISION REAR OR SIDE COLLISION? (YES) OR (NO)? YES
Asked: ENTER 'ENERGY FACTOR'? 6000
Formula: E = F - F × .25, where E = energy factor reduced by a quarter (FT.-LBS.), F = energy factor from the table (FT.-LBS.)
With values: E = 6000 - 6000 × .25 = 4500 FT.-LBS.
Asked: WHAT IS THE WEIGHT OF THE VEHICLE? 3000
Formula: S = √(E × 64.4 / W), where S = speed (M.P.H.), E = energy factor (FT.-LBS.), W = weight of the vehicle (LBS.)
With values: S = √(4500 × 64.4 / 3000) = 9.828529 M.P.H.
Formula: L = S - S / 5, where L = lowest speed (M.P.H.), S = speed (M.P.H.)
With values: L = 9.828529 - 9.828529 / 5 = 7.862824 M.P.H.
Formula: H = S / 5 + S, where H = highest speed (M.P.H.), S = speed (M.P.H.)
With values: H = 9.828529 / 5 + 9.828529 = 11.79424 M.P.H.
Result: lowest speed of the vehicle = 7.862824 MPH (12.65399 km/h)
Result: highest speed of the vehicle = 11.79424 MPH (18.98098 km/h)
)"},
    RecordCase{"collision_energy", "12\r\r3000\r2000\r.7\r50\r51\r40\r41\r10\r4\r\r", "Item: 12 FIND SPEED BY KINETIC ENERGY",
               R"(Asked: WHAT IS THE WEIGHT OF VEH.#1 (SUSP VEH)? 3000
Asked: WHAT IS THE WEIGHT OF VEH.#2? 2000
Asked: WHAT IS THE DRAG FACTOR? .7
Asked: LEFT FRONT? 50
Asked: RIGHT FRONT? 51
Asked: RIGHT REAR? 40
Asked: LEFT REAR? 41
Asked: ENTER DISTANCE (IN FT.) #2 MOVED SIDEWAYS BY #1? 10
Asked: ENTER 0 IF NONE? 4
Formula: WF = W1 × .3, where WF = weight on a front wheel (LBS.), W1 = weight of veh. #1 (LBS.)
With values: WF = 3000 × .3 = 900.0001 LBS.
Formula: WR = W1 × .2, where WR = weight on a rear wheel (LBS.), W1 = weight of veh. #1 (LBS.)
With values: WR = 3000 × .2 = 600 LBS.
Formula: ELF = LF × f × WF, where ELF = energy of the left front skid (FT.-LBS.), LF = left front skid (FEET), f = drag factor, WF = weight on a front wheel (LBS.)
With values: ELF = 50 × .7 × 900.0001 = 31500 FT.-LBS.
Formula: ERF = RF × f × WF, where ERF = energy of the right front skid (FT.-LBS.), RF = right front skid (FEET), f = drag factor, WF = weight on a front wheel (LBS.)
With values: ERF = 51 × .7 × 900.0001 = 32130 FT.-LBS.
Formula: ERR = RR × f × WR, where ERR = energy of the right rear skid (FT.-LBS.), RR = right rear skid (FEET), f = drag factor, WR = weight on a rear wheel (LBS.)
With values: ERR = 40 × .7 × 600 = 16800 FT.-LBS.
Formula: ELR = LR × f × WR, where ELR = energy of the left rear skid (FT.-LBS.), LR = left rear skid (FEET), f = drag factor, WR = weight on a rear wheel (LBS.)
With values: ELR = 41 × .7 × 600 = 17220 FT.-LBS.
Formula: EI = I × W1, where EI = energy of the incline (FT.-LBS.), I = height of the incline (0 below 3) (FEET), W1 = weight of veh. #1 (LBS.)
With values: EI = 4 × 3000 = 12000 FT.-LBS.
Formula: ES = P × W2 × f, where ES = energy of pushing veh. #2 sideways (FT.-LBS.), P = distance #2 moved sideways (FEET), W2 = weight of veh. #2 (LBS.), f = drag factor
With values: ES = 10 × 2000 × .7 = 14000 FT.-LBS.
Formula: EK = ELF + ERF + ERR + ELR, where EK = energy of the skids (FT.-LBS.), ELF = energy of the left front skid (FT.-LBS.), ERF = energy of the right front skid (FT.-LBS.), ERR = energy of the right rear skid (FT.-LBS.), ELR = energy of the left rear skid (FT.-LBS.)
With values: EK = 31500 + 32130 + 16800 + 17220 = 97650 FT.-LBS.
Formula: ET = EK + ES + EI, where ET = total energy (FT.-LBS.), EK = energy of the skids (FT.-LBS.), ES = energy of pushing veh. #2 sideways (FT.-LBS.), EI = energy of the incline (FT.-LBS.)
With values: ET = 97650 + 14000 + 12000 = 123650 FT.-LBS.
Formula: S = √(ET / W1) × 5.5, where S = speed of the suspect veh. (#1) (MPH), ET = total energy (FT.-LBS.), W1 = weight of veh. #1 (LBS.)
With values: S = √(123650 / 3000) × 5.5 = 35.31011 MPH
Result: speed of the suspect veh. (#1) = 35.31011 MPH (56.82612 km/h)
)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The keys stop at the last answer: "9\r100\r" here against "9\r100\r\r" in the table above, whose
// extra Enter answers the return prompt. The entry must exist by then, so a result is on record
// even if nobody answers that prompt.
TEST(Record, IsWrittenBeforeTheReturnPromptIsAnswered) {
    EXPECT_EQ(run_recorded("9\r100\r").entries.size(), 1u);
    EXPECT_EQ(run_recorded("1\rN\r.75\r100\r").entries.size(), 1u);
    EXPECT_EQ(run_recorded("12\r\r3000\r2000\r.7\r50\r51\r40\r41\r10\r4\r").entries.size(), 1u);
}

// Answers alone do not make an entry. The runs take a test skid made at speed 0, a count of 7
// speeds, a 0 as the first figure of items 11 and 12, the menu choice 13, and a skid calculation
// left before its length is given.
TEST(Record, GetsNoEntryFromARunWithoutAResult) {
    for (const char* keys : {"7\r0\r40\r", "5\r7\r", "11\r\r\r\rNO\r0\r", "12\r\r0\r", "13\r", "1\rN\r.75\r"}) {
        EXPECT_TRUE(run_recorded(keys).entries.empty()) << keys;
    }
}

// One run goes through the screen twice. After the first pass an empty answer stands where the
// last pass has its 1, and three more Enters lead to the question again, as they do after 11. The
// order of the answers differs: after NO the energy factor comes second, after YES it comes first
// and is reduced by a quarter, 6000 - 1500 = 4500. The two searches also show that the entries
// stand in the order of the passes.
TEST(Record, HasAnEntryForEveryPassOfTheDamageScreen) {
    const RecordedRun run = run_recorded("11\r\r\r\rNO\r3000\r6000\r\r\r\r\rYES\r6000\r3000\r1\r");
    ASSERT_EQ(run.entries.size(), 2u);
    EXPECT_NE(run.entries[0].find("Asked: WHAT IS THE ENERGY FACTOR? 6000\n"), std::string::npos);
    EXPECT_NE(run.entries[1].find("With values: E = 6000 - 6000 × .25 = 4500 FT.-LBS.\n"), std::string::npos);
}

// The line is given whole but without its line break, which the tests add before they search for
// it.
struct TakenAs {
    const char* keys;
    const char* line;
};

// GoogleTest finds this by the parameter's type and prints the expected line. The keys are left
// out because their carriage returns would garble the output on a terminal.
void PrintTo(const TakenAs& taken, std::ostream* out) { *out << taken.line; }

// The note "(taken as ...)" depends on how the value shows, not only on whether it changed. A Real
// holds 12345678 exactly, being below 2^24, but shows seven digits, so the note gives
// 1.234568E+07. 1E-39 is below the smallest Real, about 2.94E-39, and becomes 0. 0100.0 and 1E2
// both show as 100 and get no note.
class RecordTakenAs : public ::testing::TestWithParam<TakenAs> {};

// What was typed stays beside the value taken, whenever the two show
// differently, and so does a value a rule of the calculation replaced.
TEST_P(RecordTakenAs, ShowsWhatWasTypedAndTheValueTaken) {
    const RecordedRun run = run_recorded(GetParam().keys);
    ASSERT_EQ(run.entries.size(), 1u);
    // The added line break makes the match run to the end of the line. Without it, "? 100" would
    // also be found in "? 100 (taken as ...)", and the cases that expect no note would prove
    // nothing.
    EXPECT_NE(run.entries.front().find(std::string(GetParam().line) + "\n"), std::string::npos) << run.entries.front();
}

// Where the note stands depends on where the value was replaced. After NO an energy factor of 0 is
// replaced as answered, so the note is on the question's line, and 1E-39 goes by way of 0 to 1
// with only the 1 shown. After YES the product is replaced, so the note follows the formula's
// values. An incline of 2.9 is below 3 and counts as 0, which the energy line then uses. The cases
// have no names of their own and are numbered by position.
INSTANTIATE_TEST_SUITE_P(
    AnswersAndRules, RecordTakenAs,
    ::testing::Values(
        TakenAs{"9\r12345678\r\r", "Asked: WHAT IS THE SPEED IN M.P.H.? 12345678 (taken as 1.234568E+07)"},
        TakenAs{"9\r76.129149\r\r", "Asked: WHAT IS THE SPEED IN M.P.H.? 76.129149 (taken as 76.12915)"},
        TakenAs{"9\r1E-39\r\r", "Asked: WHAT IS THE SPEED IN M.P.H.? 1E-39 (taken as 0)"},
        // The same value written otherwise is no change.
        TakenAs{"9\r0100.0\r\r", "Asked: WHAT IS THE SPEED IN M.P.H.? 100"},
        TakenAs{"9\r1E2\r\r", "Asked: WHAT IS THE SPEED IN M.P.H.? 100"},
        TakenAs{"11\r\r\r\rNO\r3000\r0\r1\r", "Asked: WHAT IS THE ENERGY FACTOR? 0 (taken as 1)"},
        TakenAs{"11\r\r\r\rNO\r3000\r1E-39\r1\r", "Asked: WHAT IS THE ENERGY FACTOR? 1E-39 (taken as 1)"},
        TakenAs{"11\r\r\r\rYES\r0\r3000\r1\r", "With values: E = 0 - 0 × .25 = 0 FT.-LBS. (taken as 1)"},
        TakenAs{"12\r\r3000\r2000\r.7\r50\r51\r40\r41\r10\r2.9\r\r", "Asked: ENTER 0 IF NONE? 2.9 (taken as 0)"},
        TakenAs{"12\r\r3000\r2000\r.7\r50\r51\r40\r41\r10\r2.9\r\r", "With values: EI = 0 × 3000 = 0 FT.-LBS."},
        // Enter or 0 keeps the radius offered; a drag factor of 0 after it keeps its own line.
        TakenAs{"2\rY\r100\r10\r\r0\r\r", "Asked: WHAT IS THE RADIUS (PRESS <ENTER> IF 130 )? (taken as 130)"},
        TakenAs{"2\rY\r100\r10\r\r0\r\r", "Asked: WHAT IS THE DRAG FACTOR? 0"},
        TakenAs{"2\rY\r100\r10\r\r0\r\r", "With values: S = √(130 × 0) × 3.87 = 0 M.P.H."},
        // None is offered after "N": an empty answer is the radius 0, as answered.
        TakenAs{"2\rN\r\r.7\r\r", "Asked: WHAT IS THE RADIUS (PRESS <ENTER> IF 0 )? 0"}));

// The metric figure of the value held, whose exact product with the factor
// lies on a tie at the seventh digit: it goes to the even digit.
TEST(Record, GivesTheExactMetricFigureOfAResultRoundedTiesToEven) {
    // 381.25 × 1.47 is 560.4375 ft/s, and × .3048 that is 170.82135, halfway between 170.8213 and
    // 170.8214; the even last digit is the upper one. 3583.125 ft/s gives 1092.1365 and goes down
    // to 1092.136. In the third case a second speed of 0 passes 6523.4375 through the root
    // unchanged; it shows as 6523.438, while its exact product 10498.455 goes up to 10498.46.
    const std::vector<TakenAs> cases = {
        {"9\r381.25\r\r", "Result: speed = 560.4375 F.P.S. (170.8214 m/s)"},
        {"9\r2437.5\r\r", "Result: speed = 3583.125 F.P.S. (1092.136 m/s)"},
        {"5\r2\r6523.4375\r0\r\r", "Result: speed of the car = 6523.438 M.P.H. (10498.46 km/h)"},
    };
    for (const TakenAs& test : cases) {
        const RecordedRun run = run_recorded(test.keys);
        // A failed assertion leaves the whole test, so the cases after it are not tried.
        ASSERT_EQ(run.entries.size(), 1u);
        EXPECT_NE(run.entries.front().find(std::string(test.line) + "\n"), std::string::npos) << run.entries.front();
    }
}

// The second argument of run_recorded is the reference, which replaces "none given" in the head.
// The body is the same as in the worked example of item 9, so the case line is the only difference
// between the two entries.
TEST(Record, NamesTheCaseReferenceInTheHead) {
    const RecordedRun run = run_recorded("9\r100\r\r", "CR 2026/118");
    ASSERT_EQ(run.entries.size(), 1u);
    EXPECT_EQ(run.entries.front(), entry("Item: 9 CHANGE MPH TO F.P.S.", R"(Asked: WHAT IS THE SPEED IN M.P.H.? 100
Formula: V = S × 1.47, where V = speed (F.P.S.), S = speed (M.P.H.)
With values: V = 100 × 1.47 = 147 F.P.S.
Result: speed = 147 F.P.S. (44.8056 m/s)
)", "Case: CR 2026/118"));
}

// The radius is on the screen when the speed's root fails.
TEST(Record, KeepsAFatalErrorAfterAResultWithItsReport) {
    // The radius is 100^2 × .125 / 10 + 10 × .5 = 125 + 5 = 130, and its "Shown" line is enough to
    // earn an entry. The drag factor of -.7 then puts 130 × -.7 = -91 under the root. The failing
    // speed formula leaves neither a formula line nor a result; the error's report takes their
    // place as the last line, and the run ends with status 1.
    const RecordedRun run = run_recorded("2\rY\r100\r10\r\r-.7\r");
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.entries.size(), 1u);
    EXPECT_EQ(run.entries.front(), entry("Item: 2 SPEED FROM YAW", R"(Asked: DO YOU NEED TO FIGURE RADIUS FIRST? (Y OR N)? Y
Asked: WHAT IS THE CHORD? 100
Asked: WHAT IS THE MIDDLE ORDINATE? 10
Formula: R = C^2 × .125 / M + M × .5, where R = radius of the curve (FEET), C = chord (FEET), M = middle ordinate (FEET)
With values: R = 100^2 × .125 / 10 + 10 × .5 = 130 FEET
Shown: radius of the curve = 130 FEET
Asked: WHAT IS THE RADIUS (PRESS <ENTER> IF 130 )? (taken as 130)
Asked: WHAT IS THE DRAG FACTOR? -.7
Ended: Illegal function call at address 0009:0007
)"));
}

// \x03 is the break key, pressed after .75 but before Enter, so that answer was never given and
// has no "Asked" line. The search text spans two lines to prove that nothing stands between the
// drag factor shown, 30^2 / (40 × 30) = .75, and the note of the break.
TEST(Record, KeepsABreakAfterAResultAsBrokenOff) {
    const RecordedRun run = run_recorded("1\rY\r30\r40\r.75\x03");
    EXPECT_TRUE(run.ended);
    ASSERT_EQ(run.entries.size(), 1u);
    EXPECT_NE(run.entries.front().find("Shown: drag factor = .75\nEnded: broken off by the break key\n"),
              std::string::npos)
        << run.entries.front();
}

// The counterpart of the two tests above: the same kinds of ending, but with no value shown yet.
// After N no drag factor is worked out, so the root of 100 × -.7 fails as the first calculation of
// the run. The second run is broken off at its first question.
TEST(Record, GetsNothingFromAFatalErrorOrABreakBeforeAResult) {
    EXPECT_TRUE(run_recorded("1\rN\r-.7\r100\r").entries.empty());
    EXPECT_TRUE(run_recorded("9\r\x03").entries.empty());
}

// The README's sample is what the program writes for the keys it names.
TEST(Record, SampleInTheReadmeIsWhatTheProgramWrites) {
    std::ifstream readme(std::string(KORVANEX_SOURCE_DIR) + "/README.md");
    std::stringstream text;
    text << readme.rdbuf();
    const std::string all = text.str();
    // Finds the heading first and then the next text block after it. If the heading, the block or
    // the README itself is missing, the search ends in npos, so the one assertion below covers all
    // three.
    const std::size_t sample = all.find("```text\n", all.find("### The entries"));
    ASSERT_NE(sample, std::string::npos);
    // 8 is the length of the opening fence with its line break: three backquotes, "text" and the
    // break. The text shown runs up to the closing fence and so keeps its last line break, which
    // the entry has as well.
    const std::size_t start = sample + 8;
    const std::string shown = all.substr(start, all.find("```", start) - start);

    // These keys and this reference must stay the ones the README names. The comparison takes in
    // the head, so the sample has to carry the date of MemorySink::time and the current
    // KORVANEX_VERSION; a new version number means changing the README too.
    const RecordedRun run = run_recorded("1\rY\r30\r40\r.75\r100\r\r", "CR 2026/118");
    ASSERT_EQ(run.entries.size(), 1u);
    EXPECT_EQ(shown, run.entries.front());
}

}  // namespace
}  // namespace korvanex::testing
