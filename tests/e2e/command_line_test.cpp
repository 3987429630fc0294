// The command line and the record file as the program meets them: what it
// prints, what it refuses before it takes the terminal, and how a record that
// could not be written shows at the end.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "tests/e2e/tmux_session.h"

namespace korvanex::e2e {
namespace {

const std::string usage =
    "Usage: korvanex [--record FILE [--case TEXT]]\n"
    "Try 'korvanex --help' for more information.\n";
const std::string menu_prompt = "ENTER NUMBER CORRESPONDING FORMULA DESIRED?";
// Wide enough that a message naming a file in a temporary folder stays on one row.
constexpr int wide_pane = 200;

TEST(ProgramInformation, VersionAndHelpGoToStandardOutputWithoutATerminal) {
    const DirectRun version = run_without_terminal({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.standard_output, "korvanex 2.0\n");
    EXPECT_EQ(version.standard_error, "");

    const DirectRun help = run_without_terminal({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.standard_error, "");
    EXPECT_EQ(help.standard_output.rfind("Usage: korvanex [--record FILE [--case TEXT]]\n", 0), 0u);
    for (const char* part : {"\n  --record FILE  ", "\n  --case TEXT  ", "\n  --help  ", "\n  --version  ",
                             "man korvanex"})
        EXPECT_NE(help.standard_output.find(part), std::string::npos) << part;
}

struct BadCommandLine {
    std::vector<std::string> arguments;
    std::string problem;
};

TEST(BadCommandLine, GetsTheProblemAndTheUsageOnStandardErrorAndStatus2) {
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
        EXPECT_EQ(run.standard_error, "korvanex: " + bad.problem + "\n" + usage);
    }
}

// A folder that nobody may enter, holding a file of every kind the record
// refuses.
class RecordFileKinds : public ::testing::Test {
protected:
    RecordFileKinds() {
        std::string pattern = ::testing::TempDir() + "korvanex-kinds-XXXXXX";
        folder_ = mkdtemp(pattern.data());
        chmod(folder_.c_str(), 0755);
        mkfifo(path("fifo").c_str(), 0666);
        std::ofstream(path("read-only.txt")) << "kept\n";
        chmod(path("read-only.txt").c_str(), 0444);
        mkdir(path("locked").c_str(), 0555);
        listen_on(path("socket"));
    }
    ~RecordFileKinds() override {
        close(socket_);
        std::filesystem::remove_all(folder_);
    }

    std::string path(const std::string& name) const { return folder_ + "/" + name; }

private:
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
    bool unprivileged;
    std::string reason;
};

// Standard input is no terminal here: the record is refused before that is found.
TEST_F(RecordFileKinds, AFileTheRecordCannotUseIsNamedWithItsReasonAndStatus2) {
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
    EXPECT_FALSE(std::filesystem::exists(path("locked/record.txt")));
    std::ifstream kept(path("read-only.txt"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept\n");
}

TEST_F(RecordFileKinds, ARefusedRecordLeavesTheTerminalUntouched) {
    const std::string file = path("missing/record.txt");
    SessionOptions options;
    options.columns = wide_pane;
    options.arguments = {"--record", file};
    TmuxSession session(options);
    const auto end = session.wait_for_end();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 2);
    std::vector<std::string> expected(25);
    expected[0] = "korvanex: cannot record into \"" + file + "\": its folder does not exist";
    EXPECT_EQ(session.rows(), expected);
}

struct Answer {
    std::string shown;
    std::string typed;  // Enter follows
};

void answer_all(const TmuxSession& session, const std::vector<Answer>& answers) {
    for (const Answer& answer : answers) {
        ASSERT_TRUE(session.wait_for_text(answer.shown)) << answer.shown << "\n" << session.dump();
        session.type(answer.typed);
        session.keys({"Enter"});
    }
}

const std::vector<Answer> speed_conversion = {
    {menu_prompt, "9"}, {"WHAT IS THE SPEED IN M.P.H.?", "100"}, {"TO RETURN TO MENU HIT <ENTER> ?", ""}};
const std::vector<Answer> end_at_the_menu = {{menu_prompt, "END"}};
const std::vector<Answer> root_of_a_negative = {{menu_prompt, "1"},
                                                {"(Y OR N) ?", "N"},
                                                {"WHAT WAS THE DRAG FACTOR?", "-.7"},
                                                {"WHAT WAS THE LENGTH OF THE ACCIDENT SKID?", "100"}};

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

TEST(RecordInTerminal, DevNullIsTakenAndTheProgramRunsAsWithoutARecord) {
    const auto end = run_in_terminal({"--record", "/dev/null", "--case", "K-2026/117"},
                                     {speed_conversion, end_at_the_menu});
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 0);
}

struct FailedRecord {
    std::string name;
    std::vector<Answer> ending;
    int status;
};

// Two calculations in two runs, appended to one file and read back; the
// date is the local time of each run.
TEST(RecordInTerminal, EntriesOfTwoRunsAreAppendedToTheFileAndReadBack) {
    const std::string file = ::testing::TempDir() + "korvanex-record-" + std::to_string(getpid()) + ".txt";
    for (const char* reference : {"K-2026/117", "K-2026/118"}) {
        const auto end = run_in_terminal({"--record", file, "--case", reference}, {speed_conversion, end_at_the_menu});
        ASSERT_TRUE(end);
        EXPECT_EQ(end->status, 0);
    }
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove(file);
    const std::string body =
        "Item: 9 CHANGE MPH TO F.P.S.\n"
        "Asked: WHAT IS THE SPEED IN M.P.H.? 100\n"
        "Formula: V = S \u00d7 1.47, where V = speed (F.P.S.), S = speed (M.P.H.)\n"
        "With values: V = 100 \u00d7 1.47 = 147 F.P.S.\n"
        "Result: speed = 147 F.P.S.\n"
        "==== end of entry ====\n";
    // Any local time in the ISO 8601 form with its UTC offset.
    const std::regex date(R"(Date: \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d\n)");
    const auto entry = [&](const std::string& reference) {
        return "==== KORVANEX record entry ====\nDate: <local time>\nCase: " + reference + "\n" + body;
    };
    EXPECT_EQ(std::regex_replace(text.str(), date, "Date: <local time>\n"), entry("K-2026/117") + entry("K-2026/118"));
}

TEST(RecordInTerminal, AnEntryThatCouldNotBeWrittenIsReportedAtTheEndWithItsStatus) {
    const std::vector<FailedRecord> cases = {
        {"normal end", end_at_the_menu, 3},
        {"a fatal run-time error keeps its status", root_of_a_negative, 1},
    };
    const std::string report = "korvanex: cannot write an entry to \"/dev/full\": No space left on device";
    for (const FailedRecord& failed : cases) {
        std::string screen;
        const auto end = run_in_terminal({"--record", "/dev/full"}, {speed_conversion, failed.ending}, &screen);
        ASSERT_TRUE(end) << failed.name;
        EXPECT_EQ(end->status, failed.status) << failed.name;
        EXPECT_NE(screen.find(report), std::string::npos) << failed.name << "\n" << screen;
    }
}

}  // namespace
}  // namespace korvanex::e2e
