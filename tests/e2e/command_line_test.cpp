// The command line and the record file as the program meets them: what it
// prints, what it refuses before it takes the terminal, and how a record that
// could not be written shows at the end.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "console/utf8.h"
#include "tests/e2e/tmux_session.h"

namespace korvanex::e2e {
namespace {

// Follows the problem line on standard error. It is compared as a whole, so a change to the
// program's wording has to be made here too.
const std::string usage =
    "Usage: korvanex [--record FILE [--case TEXT]]\n"
    "Try 'korvanex --help' for more information.\n";
// Doubles as the sign that a calculation is over: tests wait for it before they send a signal or
// touch the record file, so that the entry has been dealt with by then.
const std::string menu_prompt = "ENTER NUMBER CORRESPONDING FORMULA DESIRED?";
// Wide enough that a message naming a file in a temporary folder stays on one row.
constexpr int wide_pane = 200;
// The pane column where the 80-column grid begins when it is centred: (200 - 80) / 2 = 60.
constexpr std::size_t grid_left = (wide_pane - 80) / 2;

TEST(ProgramInformation, VersionAndHelpGoToStandardOutputWithoutATerminal) {
    const DirectRun version = run_without_terminal({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.standard_output, "korvanex 2.0\n");
    EXPECT_EQ(version.standard_error, "");

    const DirectRun help = run_without_terminal({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.standard_error, "");
    // rfind with position 0 looks at the start alone, so this asks whether the help begins with
    // the usage line.
    EXPECT_EQ(help.standard_output.rfind("Usage: korvanex [--record FILE [--case TEXT]]\n", 0), 0u);
    // The leading line break and two blanks tie each option to the start of its own line; the name
    // occurring in running text would not do.
    for (const char* part : {"\n  --record FILE  ", "\n  --case TEXT  ", "\n  --help  ", "\n  --version  ",
                             "man korvanex"})
        EXPECT_NE(help.standard_output.find(part), std::string::npos) << part;
}

// The problem is the text between the program's name and the usage, without its line break.
struct BadCommandLine {
    std::vector<std::string> arguments;
    std::string problem;
};

TEST(BadCommandLine, GetsTheProblemAndTheUsageOnStandardErrorAndStatus2) {
    // The rows with --case also give a valid --record, so that the case text alone is at fault. A
    // line feed or U+2028 would let that text start a line of its own in the entry and pass for
    // another field or an end marker, and U+202E would reverse how it reads. The 81 sevens are one
    // more than the limit of 80. In the last row the escape character must come back as the four
    // characters \x1B, not as itself.
    const std::vector<BadCommandLine> cases = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--record"}, "--record needs a file name"},
        {{"--record", "/dev/null", "--case", "K-7\nCase: forged"},
         "--case may not hold U+000A, a control, line-break or direction character"},
        {{"--record", "/dev/null", "--case", "K-7\u2028==== end of entry ===="},
         "--case may not hold U+2028, a control, line-break or direction character"},
        {{"--record", "/dev/null", "--case", "\u202E" "CR 118"},
         "--case may not hold U+202E, a control, line-break or direction character"},
        {{"--record", "/dev/null", "--case", std::string(81, '7')}, "--case may hold at most 80 characters"},
        {{"--\x1b[2J"}, "unknown option '--\\x1B[2J'"},
    };
    for (const BadCommandLine& bad : cases) {
        const DirectRun run = run_without_terminal(bad.arguments);
        EXPECT_EQ(run.status, 2) << bad.problem;
        EXPECT_EQ(run.standard_output, "");
        // Compared whole, so nothing may be printed before, between or after the problem and the
        // usage.
        EXPECT_EQ(run.standard_error, "korvanex: " + bad.problem + "\n" + usage);
    }
}

// A folder that nobody may enter, holding a file of every kind the record
// refuses.
class RecordFileKinds : public ::testing::Test {
protected:
    // Builds one entry per kind of refusal. mkdtemp writes the final name into the pattern's own
    // buffer, which is why the pattern is a modifiable string.
    RecordFileKinds() {
        std::string pattern = ::testing::TempDir() + "korvanex-kinds-XXXXXX";
        folder_ = mkdtemp(pattern.data());
        // mkdtemp creates the folder with mode 0700. Opened up to 0755, it lets the unprivileged
        // run get as far as the files, so a refusal comes from the entry under test and not from
        // this folder.
        chmod(folder_.c_str(), 0755);
        mkfifo(path("fifo").c_str(), 0666);
        // The temporary stream is closed at the end of the statement, so the text is in the file
        // before the next line takes away the right to write.
        std::ofstream(path("read-only.txt")) << "kept\n";
        chmod(path("read-only.txt").c_str(), 0444);
        // Mode 0555 allows entering and listing but no new files, which makes creating a record in
        // it fail for an ordinary user.
        mkdir(path("locked").c_str(), 0555);
        listen_on(path("socket"));
    }
    // The locked folder can be removed in spite of its mode because it is empty: deleting it needs
    // write permission in its parent alone.
    ~RecordFileKinds() override {
        close(socket_);
        std::filesystem::remove_all(folder_);
    }

    std::string path(const std::string& name) const { return folder_ + "/" + name; }

private:
    // Binding is what creates the socket's file. The address starts zeroed and at most one byte
    // less than sun_path is copied, so the path stays terminated; the path has to fit in that
    // length to appear under its full name.
    void listen_on(const std::string& socket_path) {
        socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        socket_path.copy(address.sun_path, sizeof address.sun_path - 1);
        bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        listen(socket_, 1);
    }

    std::string folder_;
    int socket_ = -1;
};

struct RefusedRecord {
    std::string name;  // in the folder
    // Set where file modes must decide. Root passes over them, so with a test run as root these
    // rows would otherwise not be refused.
    bool unprivileged;
    std::string reason;
};

// Standard input is no terminal here: the record is refused before that is found.
TEST_F(RecordFileKinds, AFileTheRecordCannotUseIsNamedWithItsReasonAndStatus2) {
    // Shared by the two kinds that can be opened by name but are neither files nor character
    // devices.
    const std::string wrong_kind = ", not a regular file or a character device";
    const std::vector<RefusedRecord> cases = {
        {"missing/record.txt", false, "its folder does not exist"},
        {".", false, "it is a folder"},
        {"fifo", false, "it is a FIFO" + wrong_kind},
        {"socket", false, "it is a socket" + wrong_kind},
        {"read-only.txt", true, "permission denied"},
        {"locked/record.txt", true, "permission denied"},
    };
    for (const RefusedRecord& refused : cases) {
        const std::string file = path(refused.name);
        const std::vector<std::string> arguments = {"--record", file};
        const DirectRun run =
            refused.unprivileged ? run_unprivileged_without_terminal(arguments) : run_without_terminal(arguments);
        EXPECT_EQ(run.status, 2) << refused.name;
        EXPECT_EQ(run.standard_error, "korvanex: cannot record into \"" + file + "\": " + refused.reason + "\n");
    }
    // A refusal must leave no trace: no file in the locked folder, and the read-only one with its
    // text as it was.
    EXPECT_FALSE(std::filesystem::exists(path("locked/record.txt")));
    std::ifstream kept(path("read-only.txt"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept\n");
}

// The whole pane is compared, not just the message. If the program had drawn its screen before
// finding the record unusable, other rows would show it.
TEST_F(RecordFileKinds, ARefusedRecordLeavesTheTerminalUntouched) {
    const std::string file = path("missing/record.txt");
    SessionOptions options;
    options.columns = wide_pane;
    options.arguments = {"--record", file};
    TmuxSession session(options);
    const auto end = session.wait_for_end();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 2);
    // One string for each row of the pane, blank but for the first. The pane's 200 columns keep
    // the message with its long path from wrapping onto a second row.
    std::vector<std::string> expected(25);
    expected[0] = "korvanex: cannot record into \"" + file + "\": its folder does not exist";
    EXPECT_EQ(session.rows(), expected);
}

// One step of a dialogue: wait until the first text is on the screen, then type the second. An
// empty second text means Enter alone.
struct Answer {
    std::string shown;
    std::string typed;  // Enter follows
};

// Plays the steps in order, each one waiting for its question so that nothing is typed ahead. A
// wait that fails ends this helper but not the test that called it, which goes on to its own
// checks. An empty list returns at once, which the signal cases rely on.
void answer_all(const TmuxSession& session, const std::vector<Answer>& answers) {
    for (const Answer& answer : answers) {
        ASSERT_TRUE(session.wait_for_text(answer.shown)) << answer.shown << "\n" << session.dump();
        session.type(answer.typed);
        session.keys({"Enter"});
    }
}

// One full calculation that makes one entry and leads back to the menu: 100 M.P.H. times 1.47 is
// 147 F.P.S.
const std::vector<Answer> speed_conversion = {
    {menu_prompt, "9"}, {"WHAT IS THE SPEED IN M.P.H.?", "100"}, {"TO RETURN TO MENU HIT <ENTER> ?", ""}};
const std::vector<Answer> end_at_the_menu = {{menu_prompt, "END"}};
// A negative drag factor brings the program to a negative square root, a run-time error that ends
// it with status 1. It therefore needs no way back to the menu.
const std::vector<Answer> root_of_a_negative = {{menu_prompt, "1"},
                                                {"(Y OR N) ?", "N"},
                                                {"WHAT WAS THE DRAG FACTOR?", "-.7"},
                                                {"WHAT WAS THE LENGTH OF THE ACCIDENT SKID?", "100"}};

// Runs the program in a wide pane, plays the groups of answers one after the other and waits for
// the end. The result is empty when no end was seen, so callers check it before they read the
// status. The screen is copied after the end, when messages printed on leaving are on it.
std::optional<ProgramEnd> run_in_terminal(const std::vector<std::string>& arguments,
                                          const std::vector<std::vector<Answer>>& steps, std::string* screen = nullptr) {
    SessionOptions options;
    options.columns = wide_pane;
    options.arguments = arguments;
    TmuxSession session(options);
    for (const std::vector<Answer>& answers : steps) answer_all(session, answers);
    const auto end = session.wait_for_end();
    if (screen != nullptr) *screen = session.dump();
    return end;
}

// A character device passes the check that turns away FIFOs and sockets. The run must end with
// status 0, as writing to it succeeds.
TEST(RecordInTerminal, DevNullIsTakenAndTheProgramRunsAsWithoutARecord) {
    const auto end = run_in_terminal({"--record", "/dev/null", "--case", "K-2026/117"},
                                     {speed_conversion, end_at_the_menu});
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 0);
}

// Two calculations in two runs, appended to one file and read back; the
// date is the local time of each run.
TEST(RecordInTerminal, EntriesOfTwoRunsAreAppendedToTheFileAndReadBack) {
    // The process number keeps test programs running at the same time off each other's file.
    const std::string file = ::testing::TempDir() + "korvanex-record-" + std::to_string(getpid()) + ".txt";
    for (const char* reference : {"K-2026/117", "K-2026/118"}) {
        const auto end = run_in_terminal({"--record", file, "--case", reference}, {speed_conversion, end_at_the_menu});
        ASSERT_TRUE(end);
        EXPECT_EQ(end->status, 0);
    }
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // Removed before the comparison, so a failing test leaves nothing behind for a later run to
    // append to.
    std::filesystem::remove(file);
    const std::string body =
        "Item: 9 CHANGE MPH TO F.P.S.\n"
        "Asked: WHAT IS THE SPEED IN M.P.H.? 100\n"
        "Formula: V = S \u00d7 1.47, where V = speed (F.P.S.), S = speed (M.P.H.)\n"
        "With values: V = 100 \u00d7 1.47 = 147 F.P.S.\n"
        "Result: speed = 147 F.P.S. (44.8056 m/s)\n"
        "==== end of entry ====\n";
    // Any local time in the ISO 8601 form with its UTC offset.
    const std::regex date(R"(Date: \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d\n)");
    // The entry as it should stand, with a placeholder for the date, since the time of the run
    // can't be known beforehand.
    const auto entry = [&](const std::string& reference) {
        return "==== KORVANEX record entry ====\nDate: <local time>\nCase: " + reference +
               "\nProgram: korvanex " KORVANEX_VERSION "\n" + body;
    };
    // Both dates are replaced before comparing. A date in another form stays in the text and makes
    // the comparison fail, so its layout is tested here as well.
    EXPECT_EQ(std::regex_replace(text.str(), date, "Date: <local time>\n"), entry("K-2026/117") + entry("K-2026/118"));
}

// The screens' entries and `korvanex calc`'s in one file: each whole, each
// naming the program, and found by the README's own awk example among what
// else the file holds.
TEST(RecordInTerminal, TheScreensAndCalcRecordIntoOneFileAndTheReadmesAwkFindsTheirEntries) {
    const std::string file = ::testing::TempDir() + "korvanex-mixed-record-" + std::to_string(getpid()) + ".txt";
    // A line that belongs to no entry, so the awk command has something to leave out.
    std::ofstream(file) << "notes kept by hand\n";
    const auto end = run_in_terminal({"--record", file, "--case", "K-7"}, {speed_conversion, end_at_the_menu});
    ASSERT_TRUE(end);
    ASSERT_EQ(end->status, 0);
    // The command goes through a shell. The single quotes keep it from reading the parentheses of
    // normal(100,2) as its own syntax.
    const std::string calc = std::string(KORVANEX_PROGRAM) + " calc mph-to-fps 'speed=normal(100,2)' --trials 100" +
                             " --case K-7 --record " + file + " >/dev/null";
    ASSERT_EQ(std::system(calc.c_str()), 0);

    std::ifstream readme_file(std::string(KORVANEX_SOURCE_DIR) + "/README.md");
    const std::string readme((std::istreambuf_iterator<char>(readme_file)), {});
    std::smatch awk;
    // Takes the command out of the README itself, so the documented text is what gets tested. It
    // has to stand there between backquotes, with its script in single quotes and the word FILE
    // behind it.
    ASSERT_TRUE(std::regex_search(readme, awk, std::regex("`(awk '[^']*') FILE`")));
    FILE* found = popen((awk[1].str() + " " + file).c_str(), "r");
    ASSERT_NE(found, nullptr);
    std::string entries;
    // The character is held as an int because EOF lies outside the range of a byte; in a char it
    // could be mistaken for data or missed.
    for (int c; (c = std::fgetc(found)) != EOF;) entries += static_cast<char>(c);
    pclose(found);
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(file);
    // Putting the handwritten line back in front must give the whole file again. That shows the
    // command dropped nothing from the entries, kept their order and left out the one foreign
    // line.
    EXPECT_EQ("notes kept by hand\n" + entries, text);

    // The first lines of an entry are the same from both sources up to the program's version.
    // After that the screens name a menu item and calc names its calculation.
    const std::regex start("==== KORVANEX record entry ====\nDate: [^\n]*\nCase: K-7\nProgram: korvanex " KORVANEX_VERSION
                           "\n(Item: 9 CHANGE MPH TO F.P.S.|Calculation: korvanex calc mph-to-fps \\(menu item 9\\))\n");
    // One match from the screens and one from calc. The default-constructed iterator marks the
    // end.
    const auto heads = std::distance(std::sregex_iterator(entries.begin(), entries.end(), start), std::sregex_iterator());
    EXPECT_EQ(heads, 2) << entries;
    EXPECT_TRUE(entries.ends_with("==== end of entry ====\n"));
    EXPECT_NE(entries.find("Monte Carlo: speed: 100 trials, seed 1, 0 failed"), std::string::npos) << entries;
}

// One way to end a run whose record has failed. A signal of 0 means that none is sent and the
// answers end the program.
struct FailedRecord {
    std::string name;
    std::vector<Answer> ending;  // none: the signal ends it at the menu
    int signal;
    ProgramEnd end;
};

// /dev/full can be opened, but writes to it fail for want of space, so the failure appears with
// the first entry and not at the start. The loss turns status 0 into 3. It does not hide another
// cause: a run-time error keeps its 1, and a signal is still what the program is seen to die of.
TEST(RecordInTerminal, AnEntryThatCouldNotBeWrittenIsReportedAtTheEndWithItsStatus) {
    const std::vector<FailedRecord> cases = {
        {"normal end", end_at_the_menu, 0, {3, std::nullopt}},
        {"a fatal run-time error keeps its status", root_of_a_negative, 0, {1, std::nullopt}},
        {"SIGTERM", {}, SIGTERM, {std::nullopt, SIGTERM}},
        {"SIGHUP", {}, SIGHUP, {std::nullopt, SIGHUP}},
    };
    const std::string report = "korvanex: cannot write an entry to \"/dev/full\": No space left on device";
    for (const FailedRecord& failed : cases) {
        SCOPED_TRACE(failed.name);
        SessionOptions options;
        options.columns = wide_pane;
        options.arguments = {"--record", "/dev/full"};
        TmuxSession session(options);
        answer_all(session, speed_conversion);
        // The prompt's return shows that the entry has been tried and has failed, so the signal
        // can't come before the failure it is meant to follow.
        ASSERT_TRUE(session.wait_for_text(menu_prompt)) << session.dump();
        if (failed.signal != 0) session.signal(failed.signal);
        answer_all(session, failed.ending);
        const auto end = session.wait_for_end();
        ASSERT_TRUE(end);
        EXPECT_EQ(end->status, failed.end.status);
        EXPECT_EQ(end->signal, failed.end.signal);
        EXPECT_NE(session.dump().find(report), std::string::npos) << session.dump();
    }
}

// Reads the bytes as they are. A file that can't be opened gives an empty string, the same as an
// empty file.
std::string contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A record file of the test's own, with what it held read back.
std::string name_of_this_test() {
    // A parameterised test's name holds a slash, as in WritesTheEntryWithHowItEnded/Sigterm, which
    // in a file name would point into a folder that does not exist.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
}

// Gives each test a record path that depends on its name and process, and clears it away
// afterwards. The file itself is not created here.
class RecordFileRun : public ::testing::Test {
protected:
    const std::string file =
        ::testing::TempDir() + "korvanex-" + name_of_this_test() + "-" + std::to_string(getpid()) + ".txt";
    // The second name is built from the first and must stay declared after it, because members are
    // initialised in the order of declaration.
    const std::string moved = file + ".moved";
    // Either file may be missing, for instance when a test has renamed one; removing it then just
    // fails without effect.
    ~RecordFileRun() override {
        std::remove(file.c_str());
        std::remove(moved.c_str());
    }

    // Options for a wide pane with the record going to this test's file. The wrapper is a command
    // through which the program is started; empty means directly.
    SessionOptions recording(std::vector<std::string> wrapper = {}) const {
        SessionOptions options;
        options.columns = wide_pane;
        options.arguments = {"--record", file};
        options.wrapper = std::move(wrapper);
        return options;
    }
    // The line break that ends the text adds no empty line, so an entry of twelve lines gives
    // twelve strings.
    static std::vector<std::string> lines_of(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream stream(text);
        for (std::string line; std::getline(stream, line);) lines.push_back(line);
        return lines;
    }
};

// An answer that is neither Y nor N is recorded and the question asked again, so one entry
// collects both odd answers and the final Y. The é is kept as it is. Control characters are
// recorded as their visible pictures, found at U+2400 plus the code: Ctrl-D is 4 and becomes
// U+2404, Ctrl-G 7 and U+2407, Ctrl-Z 26 and U+241A.
TEST_F(RecordFileRun, TypedPcAndControlCharactersAreReadBackAsUtf8) {
    TmuxSession session(recording());
    answer_all(session, {{menu_prompt, "1"}, {"(Y OR N) ?", "\u00E9"}});
    session.keys({"C-d", "C-g", "C-z", "Enter", "Y", "Enter"});
    answer_all(session, {{"AT WHAT SPEED WAS TEST SKID MADE?", "30"},
                         {"WHAT WAS LENGTH OF TEST SKID?", "40"},
                         {"WHAT WAS THE DRAG FACTOR?", ".75"},
                         {"WHAT WAS THE LENGTH OF THE ACCIDENT SKID?", "100"},
                         {"TO RETURN TO MENU HIT <ENTER> ?", ""}});
    answer_all(session, end_at_the_menu);
    ASSERT_TRUE(session.wait_for_end());
    const std::string text = contents(file);
    EXPECT_TRUE(decode_utf8_text(text)) << text;
    // Bytes of a multi-byte character are 0x80 and above and would be negative where char is
    // signed. The conversion keeps them from being taken for control characters.
    for (const char byte : text) EXPECT_TRUE(byte == '\n' || static_cast<unsigned char>(byte) >= 0x20) << int{byte};
    const std::vector<std::string> lines = lines_of(text);
    const std::string question = "Asked: DO YOU NEED DRAG FACTOR FIRST? (Y OR N)? ";
    // Fatal, because the lines below are read by index. Five lines with the marker, date, case,
    // program and item come before the first question.
    ASSERT_GE(lines.size(), 8u) << text;
    EXPECT_EQ(lines[5], question + "\u00E9");
    EXPECT_EQ(lines[6], question + "\u2404\u2407\u241A");
    EXPECT_EQ(lines[7], question + "Y");
}

class OutsideThePcSet : public RecordFileRun, public ::testing::WithParamInterface<std::string> {};

// € and 中 have no PC glyph: each is refused with the bell and leaves the
// answer as if it had not been typed, whatever the locale.
TEST_P(OutsideThePcSet, CharactersAreRefusedWithTheBellInEveryLocale) {
    // The same typing is done in the POSIX locale and in a UTF-8 one, and the expected record is
    // identical in both.
    SessionOptions options = recording();
    options.locale = GetParam();
    TmuxSession session(options);
    answer_all(session, {{menu_prompt, "1"}});
    ASSERT_TRUE(session.wait_for_text("(Y OR N) ?")) << session.dump();
    // Reading the flag before typing shows that the bell found later was caused by the answer and
    // not by starting up.
    EXPECT_EQ(session.pane_flag("#{window_bell_flag}"), "0");
    // The two characters without a glyph stand between ones that are accepted, so the recorded
    // ABCéD shows that dropping one harms neither neighbour.
    session.type("A\u20ACB\u4E2DC\u00E9D");
    session.keys({"Enter"});
    answer_all(session, {{"(Y OR N) ?", "N"},
                         {"WHAT WAS THE DRAG FACTOR?", ".75"},
                         {"WHAT WAS THE LENGTH OF THE ACCIDENT SKID?", "100"},
                         {"TO RETURN TO MENU HIT <ENTER> ?", ""}});
    answer_all(session, end_at_the_menu);
    ASSERT_TRUE(session.wait_for_end());
    EXPECT_EQ(session.pane_flag("#{window_bell_flag}"), "1");
    const std::vector<std::string> lines = lines_of(contents(file));
    ASSERT_GE(lines.size(), 7u) << contents(file);
    EXPECT_EQ(lines[5], "Asked: DO YOU NEED DRAG FACTOR FIRST? (Y OR N)? ABC\u00E9D");
    EXPECT_EQ(lines[6], "Asked: DO YOU NEED DRAG FACTOR FIRST? (Y OR N)? N");
}

INSTANTIATE_TEST_SUITE_P(Locales, OutsideThePcSet, ::testing::Values("POSIX", "C.UTF-8"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // Test names may not hold a dot or a hyphen, so C.UTF-8 needs a name
                             // of its own here.
                             return info.param == "POSIX" ? std::string("Posix") : std::string("CUtf8");
                         });

// A way to break off in the middle of an item, with the words that the entry should give for it.
// Without keys the signal is sent.
struct EndingWithAResult {
    std::string name;
    std::vector<std::string> keys;  // none: the signal is sent instead
    int signal;
    std::string ended;
    ProgramEnd end;
};

// Lets GoogleTest name the case in its messages instead of printing its bytes.
std::ostream& operator<<(std::ostream& out, const EndingWithAResult& ending) { return out << ending.name; }

class EndingAfterADragFactor : public RecordFileRun, public ::testing::WithParamInterface<EndingWithAResult> {};

// Item 7 has shown its drag factor and asks for the next value.
TEST_P(EndingAfterADragFactor, WritesTheEntryWithHowItEnded) {
    const EndingWithAResult& ending = GetParam();
    TmuxSession session(recording());
    answer_all(session, {{menu_prompt, "7"}, {"AT WHAT SPEED WAS TEST SKID MADE?", "30"},
                         {"WHAT WAS LENGTH OF TEST SKID?", "40"}});
    // The next question shows that the drag factor has already been given. Ending the program
    // earlier would leave the entry without the result this test looks for.
    ASSERT_TRUE(session.wait_for_text("WHAT WAS THE DRAG FACTOR?")) << session.dump();
    if (ending.keys.empty()) session.signal(ending.signal);
    else session.keys(ending.keys);
    const auto end = session.wait_for_end();
    ASSERT_TRUE(end);
    // The break key counts as an ordinary end with status 0. After a signal there is no status,
    // and the program must be seen to have died of that same signal.
    EXPECT_EQ(end->status, ending.end.status);
    EXPECT_EQ(end->signal, ending.end.signal);
    const std::vector<std::string> lines = lines_of(contents(file));
    // The exact count rules out a line for the question left unanswered: after the factor come
    // just the way it ended and the end marker.
    ASSERT_EQ(lines.size(), 12u) << contents(file);
    EXPECT_EQ(lines[0], "==== KORVANEX record entry ====");
    EXPECT_EQ(lines[3], "Program: korvanex " KORVANEX_VERSION);
    EXPECT_EQ(lines[4], "Item: 7 FIND DRAG FACTOR");
    EXPECT_EQ(lines[9], "Shown: drag factor = .75");
    EXPECT_EQ(lines[10], "Ended: " + ending.ended);
    EXPECT_EQ(lines[11], "==== end of entry ====");
}

INSTANTIATE_TEST_SUITE_P(
    BreakKeyAndSignals, EndingAfterADragFactor,
    ::testing::Values(
        EndingWithAResult{"BreakKey", {"C-c"}, 0, "broken off by the break key", {0, std::nullopt}},
        EndingWithAResult{"Sigterm", {}, SIGTERM, "ended by signal SIGTERM", {std::nullopt, SIGTERM}},
        EndingWithAResult{"Sighup", {}, SIGHUP, "ended by signal SIGHUP", {std::nullopt, SIGHUP}},
        EndingWithAResult{"Sigquit", {}, SIGQUIT, "ended by signal SIGQUIT", {std::nullopt, SIGQUIT}}),
    [](const ::testing::TestParamInfo<EndingWithAResult>& info) { return info.param.name; });

// The function takes the record's path away while the program runs. It gets both names because
// some cases move the file and not delete it.
struct LostFile {
    std::string name;
    std::function<void(const std::string& file, const std::string& moved)> lose;
};

std::ostream& operator<<(std::ostream& out, const LostFile& lost) { return out << lost.name; }

class RecordLostFromItsPath : public RecordFileRun, public ::testing::WithParamInterface<LostFile> {};

// The first calculation is recorded while the file is in place, then the path is lost and a second
// one follows. The program must carry on to its normal end and report the loss there, with status
// 3 in place of 0.
TEST_P(RecordLostFromItsPath, IsReportedAtTheEndWithStatus3) {
    TmuxSession session(recording());
    answer_all(session, speed_conversion);
    ASSERT_TRUE(session.wait_for_text(menu_prompt)) << session.dump();
    GetParam().lose(file, moved);
    answer_all(session, speed_conversion);
    answer_all(session, end_at_the_menu);
    const auto end = session.wait_for_end();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 3);
    EXPECT_NE(session.dump().find("korvanex: cannot keep the record in \"" + file +
                                  "\": the file was removed or renamed while the program ran"),
              std::string::npos)
        << session.dump();
}

INSTANTIATE_TEST_SUITE_P(
    RemovedRenamedOrReplaced, RecordLostFromItsPath,
    ::testing::Values(LostFile{"Removed", [](const std::string& file, const std::string&) { std::remove(file.c_str()); }},
                      LostFile{"RenamedAway",
                               [](const std::string& file, const std::string& moved) {
                                   std::rename(file.c_str(), moved.c_str());
                               }},
                      LostFile{"ReplacedByAnotherFile",
                               [](const std::string& file, const std::string& moved) {
                                   std::rename(file.c_str(), moved.c_str());
                                   // The path exists again but leads to a different file. Asking
                                   // whether something is there would not notice; the program has
                                   // to tell the two files apart.
                                   std::ofstream(file) << "another file\n";
                               }}),
    [](const ::testing::TestParamInfo<LostFile>& info) { return info.param.name; });

// With standard error closed, the record would take descriptor 2, and the
// message meant for standard error would land in it.
TEST_F(RecordFileRun, WithStandardErrorClosedTheEndOfRunMessageStaysOutOfTheRecord) {
    // The shell closes descriptor 2 and then replaces itself with the program. The last word of
    // the wrapper becomes $0, so that "$@" holds the program and its arguments from the first one
    // on.
    TmuxSession session(recording({"sh", "-c", "exec \"$@\" 2>&-", "closed-standard-error"}));
    answer_all(session, speed_conversion);
    ASSERT_TRUE(session.wait_for_text(menu_prompt)) << session.dump();
    // Read while the program waits at the menu. A new file gets the lowest free descriptor, so 2
    // has to be taken by /dev/null before the record is opened, which then lands on 3.
    const std::string descriptors = "/proc/" + std::to_string(session.program_pid()) + "/fd/";
    EXPECT_EQ(std::filesystem::read_symlink(descriptors + "2"), "/dev/null");
    EXPECT_EQ(std::filesystem::read_symlink(descriptors + "3"), file);
    // Losing the path gives the program something to report at the end, which is the message that
    // must not reach the record.
    std::rename(file.c_str(), moved.c_str());
    answer_all(session, speed_conversion);
    answer_all(session, end_at_the_menu);
    const auto end = session.wait_for_end();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 3);
    EXPECT_EQ(session.dump().find("korvanex:"), std::string::npos) << session.dump();
    const std::string recorded = contents(moved);
    EXPECT_EQ(recorded.find("korvanex:"), std::string::npos) << recorded;
    // The end marker with its line break is 23 bytes long. Finding its last occurrence 23 bytes
    // before the end means that nothing was written after it.
    EXPECT_EQ(recorded.rfind("==== end of entry ====\n"), recorded.size() - 23) << recorded;
}

// Each of these names leads to the terminal the program itself uses, where entries would be
// written across its own screen. The refusal comes with status 2, as for the other files it can't
// use.
TEST(RecordInTerminal, TheProgramsOwnTerminalIsRefusedByAnyOfItsNames) {
    for (const char* own : {"/dev/tty", "/dev/stdout", "/dev/stderr", "/dev/fd/0"}) {
        SessionOptions options;
        options.columns = wide_pane;
        options.arguments = {"--record", own};
        TmuxSession session(options);
        const auto end = session.wait_for_end();
        ASSERT_TRUE(end) << own;
        EXPECT_EQ(end->status, 2) << own;
        EXPECT_EQ(session.row(1), "korvanex: cannot record into \"" + std::string(own) +
                                      "\": it is this program's own terminal")
            << session.dump();
    }
}

// How a wait for the lock comes to an end, and what the program then reports.
struct LockWaitEnding {
    std::string name;
    std::vector<std::string> keys;  // with no keys and no signal, the other program lets the lock go
    int signal;
    ProgramEnd end;
    std::string report;  // on standard error at the end, empty for none
};

std::ostream& operator<<(std::ostream& out, const LockWaitEnding& ending) { return out << ending.name; }

class WaitForAnotherProgramsLock : public RecordFileRun, public ::testing::WithParamInterface<LockWaitEnding> {
protected:
    // Takes the lock before the program starts. An flock lock belongs to the opened file, so the
    // program, which opens the same path for itself, has to wait for it. Closing the descriptor in
    // TearDown lets it go as well.
    void SetUp() override {
        holder_ = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ASSERT_EQ(flock(holder_, LOCK_EX), 0);
    }
    void TearDown() override { close(holder_); }
    void release() const { flock(holder_, LOCK_UN); }

private:
    int holder_ = -1;
};

// The result is on the screen while its entry is still waiting, so a busy record file does not
// keep the answer from the user. After that the wait ends by the lock being released, by the break
// key or by a signal.
TEST_P(WaitForAnotherProgramsLock, ShowsTheResultSaysWhatItWaitsForAndCanBeEnded) {
    const LockWaitEnding& ending = GetParam();
    TmuxSession session(recording());
    answer_all(session, {{menu_prompt, "9"}, {"WHAT IS THE SPEED IN M.P.H.?", "100"}});
    ASSERT_TRUE(session.wait_for_text("THE SPEED IN F.P.S. IS ----> 147 FEET PER SEC.")) << session.dump();
    // The notice is cut to the grid's 80 columns, which stand in the middle of the pane.
    const std::string notice = "Waiting for the record file \"" + file + "\", locked by another program";
    // The pane's last row from the grid's first column on. A row that ends before that column has
    // nothing in the grid, and asking substr for a start beyond its end would throw.
    const auto bottom_row = [&] {
        const std::string row = session.row(25);
        return row.size() > grid_left ? row.substr(grid_left) : std::string();
    };
    ASSERT_TRUE(session.wait_until([&] { return bottom_row() == notice.substr(0, 80); }, TmuxSession::patience + 10s))
        << session.dump();
    if (!ending.keys.empty()) session.keys(ending.keys);
    if (ending.signal != 0) session.signal(ending.signal);
    // With the lock gone, the notice must be wiped and the dialogue go on to its usual end.
    if (ending.keys.empty() && ending.signal == 0) {
        release();
        ASSERT_TRUE(session.wait_until([&] { return bottom_row().empty(); })) << session.dump();
        answer_all(session, {{"TO RETURN TO MENU HIT <ENTER> ?", ""}});
        answer_all(session, end_at_the_menu);
    }
    const auto end = session.wait_for_end();
    ASSERT_TRUE(end) << session.dump();
    EXPECT_EQ(end->status, ending.end.status);
    EXPECT_EQ(end->signal, ending.end.signal);
    // The flags in order: alternate screen left, cursor visible, cursor keys and keypad in their
    // normal mode. The terminal must be handed back like this after a signal too.
    EXPECT_EQ(session.pane_flag("#{alternate_on}#{cursor_flag}#{keypad_cursor_flag}#{keypad_flag}"), "0100");
    const std::string screen = session.dump();
    if (ending.report.empty()) {
        EXPECT_EQ(screen.find("korvanex:"), std::string::npos) << screen;
        EXPECT_NE(contents(file).find("Result: speed = 147 F.P.S. (44.8056 m/s)\n==== end of entry ====\n"), std::string::npos);
    } else {
        EXPECT_NE(screen.find("korvanex: cannot write an entry to \"" + file + "\": " + ending.report),
                  std::string::npos)
            << screen;
        // The entry is given up as a whole; no part of it may have reached the file while the lock
        // was held elsewhere.
        EXPECT_EQ(contents(file), "");
    }
}

// The break key gives status 3 here, where breaking off with a written entry gives 0, because this
// time the entry is lost.
INSTANTIATE_TEST_SUITE_P(
    ReleasedBreakKeyOrSignal, WaitForAnotherProgramsLock,
    ::testing::Values(LockWaitEnding{"LockReleased", {}, 0, {0, std::nullopt}, ""},
                      LockWaitEnding{"BreakKey", {"C-c"}, 0, {3, std::nullopt},
                                     "broken off while another program held the file's lock"},
                      LockWaitEnding{"Sigterm", {}, SIGTERM, {std::nullopt, SIGTERM},
                                     "the program ended while another program held the file's lock"}),
    [](const ::testing::TestParamInfo<LockWaitEnding>& info) { return info.param.name; });

// The counterpart of LockWaitEnding for a device that is full: the same ways out, with reading
// from it in place of releasing a lock.
struct DeviceWaitEnding {
    std::string name;
    std::vector<std::string> keys;  // with no keys and no signal, the device's reader reads again
    int signal;
    ProgramEnd end;
    std::string report;  // on standard error at the end, empty for none
};

std::ostream& operator<<(std::ostream& out, const DeviceWaitEnding& ending) { return out << ending.name; }

// The record is a pseudo-terminal whose reader never reads: the test keeps
// its other end, and fills it until it takes no more.
class WaitForADeviceThatTakesNoMore : public ::testing::TestWithParam<DeviceWaitEnding> {
protected:
    // Opens the pair of ends and fills the writing side. The other end must be granted and
    // unlocked before it can be opened by its name, and O_NOCTTY keeps it from becoming the test's
    // own controlling terminal.
    void SetUp() override {
        reader_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(reader_, 0);
        ASSERT_EQ(grantpt(reader_), 0);
        ASSERT_EQ(unlockpt(reader_), 0);
        device = ptsname(reader_);
        // Without O_NONBLOCK the write that finds the device full would block, and the loop below
        // would not come to its end.
        const int writer = open(device.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        // The kernel moves what was written on to the reader's side a little
        // later, which makes room again: full is when a pause makes none.
        const std::string filler(4096, 'x');
        // Each round writes until a write fails, then pauses for 200 ms. The loop ends after a
        // round in which not even the first write succeeded.
        for (bool took_more = true; took_more; std::this_thread::sleep_for(200ms)) {
            took_more = false;
            while (write(writer, filler.data(), filler.size()) > 0) took_more = true;
        }
        close(writer);
    }
    void TearDown() override { close(reader_); }

    // Reads what the device was given until the end of an entry has come.
    std::string read_until_an_entry_ends() const {
        std::string read_so_far;
        const auto until = std::chrono::steady_clock::now() + TmuxSession::patience;
        while (read_so_far.find("==== end of entry ====") == std::string::npos &&
               std::chrono::steady_clock::now() < until) {
            // Waiting 100 ms at a time brings the loop back to its deadline even if nothing
            // arrives.
            pollfd readable = {reader_, POLLIN, 0};
            if (poll(&readable, 1, 100) <= 0) continue;
            std::array<char, 4096> bytes{};
            const ssize_t count = read(reader_, bytes.data(), bytes.size());
            // The filler comes out first and is kept along with the entry; the callers search the
            // text, so it does no harm.
            if (count > 0) read_so_far.append(bytes.data(), static_cast<std::size_t>(count));
        }
        return read_so_far;
    }

    std::string device;

private:
    int reader_ = -1;
};

// Follows the steps of the lock test with a device that takes no more. There is no file to read
// back afterwards, so the entry is checked in what the device's reader receives.
TEST_P(WaitForADeviceThatTakesNoMore, ShowsTheResultSaysWhatItWaitsForAndCanBeEnded) {
    const DeviceWaitEnding& ending = GetParam();
    SessionOptions options;
    options.columns = wide_pane;
    options.arguments = {"--record", device};
    TmuxSession session(options);
    answer_all(session, {{menu_prompt, "9"}, {"WHAT IS THE SPEED IN M.P.H.?", "100"}});
    ASSERT_TRUE(session.wait_for_text("THE SPEED IN F.P.S. IS ----> 147 FEET PER SEC.")) << session.dump();
    const std::string notice = "Waiting for the record file \"" + device + "\" to take the entry";
    const auto bottom_row = [&] {
        const std::string row = session.row(25);
        return row.size() > grid_left ? row.substr(grid_left) : std::string();
    };
    ASSERT_TRUE(session.wait_until([&] { return bottom_row() == notice.substr(0, 80); }, TmuxSession::patience + 10s))
        << session.dump();
    if (!ending.keys.empty()) session.keys(ending.keys);
    if (ending.signal != 0) session.signal(ending.signal);
    if (ending.keys.empty() && ending.signal == 0) {
        // Reading is what makes room, so this call both lets the program go on and collects its
        // entry. The text is looked for without a line break, since a terminal device may put a
        // carriage return before it.
        EXPECT_NE(read_until_an_entry_ends().find("Result: speed = 147 F.P.S. (44.8056 m/s)"), std::string::npos);
        ASSERT_TRUE(session.wait_until([&] { return bottom_row().empty(); })) << session.dump();
        answer_all(session, {{"TO RETURN TO MENU HIT <ENTER> ?", ""}});
        answer_all(session, end_at_the_menu);
    }
    const auto end = session.wait_for_end();
    ASSERT_TRUE(end) << session.dump();
    EXPECT_EQ(end->status, ending.end.status);
    EXPECT_EQ(end->signal, ending.end.signal);
    const std::string screen = session.dump();
    if (ending.report.empty()) {
        EXPECT_EQ(screen.find("korvanex:"), std::string::npos) << screen;
    } else {
        EXPECT_NE(screen.find("korvanex: cannot write an entry to \"" + device + "\": " + ending.report),
                  std::string::npos)
            << screen;
    }
}

INSTANTIATE_TEST_SUITE_P(
    ReadAgainBreakKeyOrSignal, WaitForADeviceThatTakesNoMore,
    ::testing::Values(DeviceWaitEnding{"ReadAgain", {}, 0, {0, std::nullopt}, ""},
                      DeviceWaitEnding{"BreakKey", {"C-c"}, 0, {3, std::nullopt},
                                       "broken off while the file took no more of it"},
                      DeviceWaitEnding{"Sigterm", {}, SIGTERM, {std::nullopt, SIGTERM},
                                       "the program ended while the file took no more of it"}),
    [](const ::testing::TestParamInfo<DeviceWaitEnding>& info) { return info.param.name; });

// The record is opened before the terminal is looked for, so a refused run may already have
// created the file and must take it away again. A file that was there before stays, even an empty
// one.
TEST_F(RecordFileRun, ARunRefusedForWantOfATerminalLeavesNoNewFileButKeepsAnOldOne) {
    const DirectRun created = run_without_terminal({"--record", file});
    EXPECT_EQ(created.status, 2);
    EXPECT_EQ(created.standard_error, "korvanex: standard input is not a terminal\n");
    EXPECT_FALSE(std::filesystem::exists(file));
    // The braces matter: with parentheses this would declare a stream called file instead of
    // creating the file.
    std::ofstream{file};
    const DirectRun kept = run_without_terminal({"--record", file});
    EXPECT_EQ(kept.status, 2);
    EXPECT_TRUE(std::filesystem::exists(file));
}

// A dangling symbolic link names a file that opening the record creates, in
// the link's folder: a refused run removes that file and keeps the link, a
// run that goes on records into it.
TEST_F(RecordFileRun, ARunRefusedThroughADanglingLinkRemovesTheFileItCreatedAndKeepsTheLink) {
    const std::string& link = moved;  // which the fixture removes as well
    // The target is a bare file name, which is resolved from the link's own folder and so means
    // the fixture's file. That file does not exist yet, which leaves the link dangling.
    ASSERT_EQ(symlink(std::filesystem::path(file).filename().c_str(), link.c_str()), 0);
    const DirectRun refused = run_without_terminal({"--record", link});
    EXPECT_EQ(refused.status, 2);
    // exists follows links while is_symlink looks at the link itself, so the two lines check the
    // target and the link separately.
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(std::filesystem::is_symlink(link));

    SessionOptions options = recording();
    options.arguments = {"--record", link};
    {
        TmuxSession session(options);
        answer_all(session, speed_conversion);
        answer_all(session, end_at_the_menu);
        const auto end = session.wait_for_end();
        ASSERT_TRUE(end);
        EXPECT_EQ(end->status, 0);
    }
    // Read by its own name and not through the link, which shows that the entry went into the
    // target.
    EXPECT_NE(contents(file).find("Result: speed = 147 F.P.S. (44.8056 m/s)\n"), std::string::npos) << contents(file);
}

// The line break and the escape character come back as \x0A and \x1B, so the message keeps to one
// line and the terminal is not told to clear its screen.
TEST(RecordRefused, ANameWithALineBreakOrAnEscapeIsQuotedOnOneLine) {
    const DirectRun run = run_without_terminal({"--record", "missing\n\x1b[2J/k7.txt"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.standard_error,
              "korvanex: cannot record into \"missing\\x0A\\x1B[2J/k7.txt\": its folder does not exist\n");
}

}  // namespace
}  // namespace korvanex::e2e
