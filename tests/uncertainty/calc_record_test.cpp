// `korvanex calc --record`: the calculation with its uncertainty in the case
// record, read back line by line, with the record's guarantees: a file it
// cannot use refused before any work, an entry of its own on a line of its
// own, a failed write reported with status 3, another program's lock waited
// for and Ctrl-C still heard.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/uncertainty/calc_run.h"

namespace korvanex::calc_run {
namespace {

using namespace std::chrono_literals;

// The expected entry below and the README's sample both hold the exact figures of this run, so a
// change to an input or to the trial count changes both.
const std::vector<std::string> skid = {"skid-speed", "distance=normal(112,2)", "drag=uniform(0.65,0.8)",
                                       "--trials", "1000"};

// Takes its first list by value, so a shared list such as skid stays as it is for the next test.
std::vector<std::string> with(std::vector<std::string> arguments, const std::vector<std::string>& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// Gives each test a record path of its own, with no file there when the test starts.
class CalcRecord : public ::testing::Test {
protected:
    // The process id and the test's name keep tests run side by side apart. Removing the file
    // first matters because entries are appended: leftovers would break the exact comparisons and
    // the check that no file was made.
    void SetUp() override {
        file = ::testing::TempDir() + "calc-record-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
        std::filesystem::remove(file);
    }
    void TearDown() override { std::filesystem::remove(file); }

    // Only a complete date with a numeric offset from UTC is replaced. One in another form stays
    // and fails the comparison, so the form is still tested while the time is not.
    static std::string without_date(const std::string& text) {
        static const std::regex date(R"(Date: \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d\n)");
        return std::regex_replace(text, date, "Date: <local time>\n");
    }

    std::string file;
};

TEST_F(CalcRecord, AppendsTheCalculationWithItsUncertainty) {
    const Finished run = calc(with(skid, {"--json", "--record", file, "--case", "CR 2026/118"}));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The figures hang together: √(112 × .725) × 5.5 = 49.56107, and the range's low end is √(106
    // × .65) × 5.5 = 45.65331. The reported interval is rounded outward, so 46.76812 becomes 46.7
    // rather than 46.8.
    EXPECT_EQ(without_date(file_text(file)),
              "==== KORVANEX record entry ====\n"
              "Date: <local time>\n"
              "Case: CR 2026/118\n"
              "Program: korvanex " KORVANEX_VERSION "\n"
              "Calculation: korvanex calc skid-speed (menu items 1 and 7)\n"
              "Input: distance = normal, mean 112 ft (34.1376 m), sd 2 ft; the range method takes mean ± 3 sd: "
              "106 to 118 ft\n"
              "Input: drag = uniform .65 to .8, nominal .725\n"
              "Formula: S = √(D × f) × 5.5, where S = speed of the car (M.P.H.), D = length of the accident skid "
              "(FEET), f = drag factor\n"
              "With values: S = √(112 × .725) × 5.5 = 49.56107 M.P.H.\n"
              "Result: speed = 49.56107 mph (79.76082 km/h)\n"
              "Range: speed = 45.65331 to 53.43781 mph; lowest at distance 106, drag .65; highest at distance 118, "
              "drag .8\n"
              "GUM: speed u = 1.544776 mph, U = 3.089552 mph (k = 2)\n"
              "GUM budget: speed: distance u 2, sensitivity .2212548, share 8.2 %; drag u 4.330128E-02, "
              "sensitivity 34.18005, share 91.8 %\n"
              "Monte Carlo: speed: 1000 trials, seed 1, 0 failed; mean 49.545 mph, sd 1.541342 mph; 95 % interval "
              "46.76812 to 52.08458 mph (probabilistically symmetric), 46.84151 to 52.1396 mph (shortest)\n"
              "Reported: speed = 49.6 mph, U = 3.1 mph (k = 2); 95 % interval 46.7 to 52.1 mph\n"
              "==== end of entry ====\n");
}

TEST_F(CalcRecord, TheSampleInTheReadmeIsWhatTheProgramWrites) {
    const std::string readme = file_text(std::string(KORVANEX_SOURCE_DIR) + "/README.md");
    // The inner search finds the sentence that introduces the sample, the outer one the next text
    // block. If the sentence is gone, the outer search starts at npos and gives npos too, so one
    // assertion covers both.
    const std::size_t sample = readme.find("```text\n", readme.find("A sample, `korvanex calc skid-speed"));
    ASSERT_NE(sample, std::string::npos);
    // Skips the eight characters of the opening fence, its newline included.
    const std::size_t start = sample + 8;
    const std::string shown = readme.substr(start, readme.find("```", start) - start);
    ASSERT_EQ(calc(with(skid, {"--record", file, "--case", "CR 2026/118"})).status, 0);
    EXPECT_EQ(without_date(shown), without_date(file_text(file)));
}

TEST_F(CalcRecord, KeepsWhatTheFileHeldAndStartsOnALineOfItsOwn) {
    // The text has no newline at its end, so the program must add one before its entry. The
    // temporary stream closes with this statement, which puts the text in the file before the run.
    std::ofstream(file) << "an unfinished line";
    ASSERT_EQ(calc({"mph-to-fps", "speed=normal(60,2)", "--trials", "100", "--record", file}).status, 0);
    ASSERT_EQ(calc({"fall-speed", "distance=50", "height=-10", "grade=.05", "--record", file}).status, 0);
    const std::string text = without_date(file_text(file));
    // Searching backwards from position 0 can match only at the start, so this checks a prefix.
    EXPECT_EQ(text.rfind("an unfinished line\n==== KORVANEX record entry ====\nDate: <local time>\nCase: none given\n", 0),
              0u)
        << text;
    // The two marks must touch: the newline that starts an entry on its own line is not added
    // after a finished one. Later searches start here to look at the second entry alone.
    const std::size_t second = text.find("==== end of entry ====\n==== KORVANEX record entry ====\n");
    ASSERT_NE(second, std::string::npos) << text;
    // A point alone: its result, and no method it did not run.
    EXPECT_NE(text.find("Input: grade = .05\n", second), std::string::npos);
    // The end mark right after the result shows that no range, GUM or Monte Carlo line follows.
    EXPECT_NE(text.find("Result: speed = 38.74945 mph (62.3612 km/h)\n==== end of entry ====\n", second), std::string::npos)
        << text;
}

TEST_F(CalcRecord, AFailedWriteIsReportedWithStatus3AfterTheOutput) {
    // /dev/full can be opened, but writing to it gives ENOSPC, so the failure comes at the write
    // and not at the check before the work.
    const Finished run = calc(with(skid, {"--record", "/dev/full"}));
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.out.find("Monte Carlo"), std::string::npos);
    EXPECT_EQ(run.err, "korvanex calc: cannot write an entry to \"/dev/full\": No space left on device\n");
}

TEST_F(CalcRecord, ACalculationWithoutAResultLeavesNoFile) {
    const Finished run = calc({"skid-distance", "speed=30", "drag=0", "--record", file});
    // Status 1 stands for a calculation without a result, apart from 2 for refused arguments and 3
    // for a failed write.
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(std::filesystem::exists(file));
}

struct RecordRefusal {
    std::vector<std::string> arguments;
    const char* message;
};

// /dev/null is itself accepted as a record, so the cases that name it are refused for their other
// option. U+2028 is a line separator, which could make the rest of the case's text look like a
// line of the record.
TEST_F(CalcRecord, RefusesWhatTheRecordRefusesBeforeAnyWork) {
    const std::vector<RecordRefusal> refusals = {
        {with(skid, {"--record", "/"}), "cannot record into \"/\": it is a folder"},
        {with(skid, {"--record", "/no/such/folder/k7.txt"}), "cannot record into \"/no/such/folder/k7.txt\": its folder does not exist"},
        {with(skid, {"--record", ""}), "--record needs a file name"},
        {with(skid, {"--case", "K-7"}), "--case needs --record or --svg, or its text goes nowhere"},
        {with(skid, {"--record", "/dev/null", "--case", "K-7\u2028Case: forged"}),
         "--case may not hold U+2028, a control, line-break or direction character"},
        {{"--batch", "-", "--record", "/dev/null"}, "--record is not for --batch: record each calculation on its own"},
    };
    for (const RecordRefusal& refusal : refusals) {
        const Finished run = calc(refusal.arguments);
        EXPECT_EQ(run.status, 2) << refusal.message;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "korvanex calc: " + std::string(refusal.message) + "\n");
    }
}

TEST_F(CalcRecord, WaitsForAnotherProgramsLockAndStillHearsCtrlC) {
    std::ofstream(file) << "";
    // An flock lock belongs to the open file, and a read-only descriptor is enough to take it.
    // O_CLOEXEC keeps the descriptor from passing to a program started by exec.
    const int holder = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    {
        Started waiting(Launch{{"mph-to-fps", "speed=60", "--record", file}});
        // The printed result shows that the calculation is done and only the record is left, so
        // the signal tests the wait for the lock and not an earlier stage.
        ASSERT_TRUE(waiting.wait_until([&] { return waiting.out_so_far().find("Point") != std::string::npos; }, 10s));
        waiting.signal(SIGINT);
        const auto ended = waiting.finished();
        ASSERT_TRUE(ended);
        EXPECT_EQ(ended->status, 130);
    }
    // The interrupted run left no part of an entry, so the text found at the end comes from the
    // second run.
    EXPECT_EQ(file_text(file), "");
    {
        Started waiting(Launch{{"mph-to-fps", "speed=60", "--record", file}});
        ASSERT_TRUE(waiting.wait_until([&] { return waiting.out_so_far().find("Point") != std::string::npos; }, 10s));
        // Unlocked only once the result is out, so status 0 means that the run waited for the lock
        // instead of giving up.
        flock(holder, LOCK_UN);
        const auto ended = waiting.finished();
        ASSERT_TRUE(ended);
        EXPECT_EQ(ended->status, 0) << ended->err;
    }
    close(holder);
    EXPECT_NE(file_text(file).find("Result: speed = 88.20001 ft/s (26.88336 m/s)\n"), std::string::npos);
}

}  // namespace
}  // namespace korvanex::calc_run
