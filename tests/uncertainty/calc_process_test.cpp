// `korvanex calc` where the process meets the system: writes that fail, a
// signal at each stage of a run, a --svg path that is no place for the
// picture or one that somebody prepared, more threads or memory than it may
// have.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/uncertainty/calc_run.h"

namespace korvanex::calc_run {
namespace {

using namespace std::chrono_literals;

const std::string point_line = R"({"calculation": "skid-speed", "inputs": {"distance": "100", "drag": ".75"}})";
const std::vector<std::string> uncertain = {"skid-speed", "distance=normal(100,1)", "drag=0.65..0.8"};

std::vector<std::string> with(std::vector<std::string> arguments, const std::vector<std::string>& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

struct FailedWrite {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
    Output output;
    const char* reason;
};

TEST(CalcWrites, AWriteThatFailsIsReportedWithStatus3) {
    const std::vector<FailedWrite> cases = {
        {"worksheet", {"skid-speed", "distance=100", "drag=.75"}, "", Output::full, "No space left on device"},
        {"json", with(uncertain, {"--json", "--trials", "1000"}), "", Output::full, "No space left on device"},
        {"list", {"--list"}, "", Output::closed, "Bad file descriptor"},
        {"help", {"--help"}, "", Output::full, "No space left on device"},
        {"calculation's help", {"fall-speed", "--help"}, "", Output::closed, "Bad file descriptor"},
        {"batch", {"--batch", "-"}, point_line + "\n" + point_line + "\n", Output::full, "No space left on device"},
    };
    for (const FailedWrite& failed : cases) {
        SCOPED_TRACE(failed.name);
        Started run(Launch{failed.arguments, failed.input, false, failed.output, {}});
        const auto end = run.finished();
        ASSERT_TRUE(end);
        EXPECT_EQ(end->status, 3);
        EXPECT_EQ(end->err, "korvanex calc: standard output: " + std::string(failed.reason) + "\n");
    }
}

// With SIGPIPE ignored, the write itself fails: the batch ends there, not
// at the end of an input that is still open.
TEST(CalcWrites, ABatchStopsAtTheFirstFailedWrite) {
    Started run(Launch{{"--batch", "-"}, "", true, Output::no_reader, [] { signal(SIGPIPE, SIG_IGN); }});
    run.send(point_line + "\n");
    const auto end = run.finished(20s);
    ASSERT_TRUE(end) << "still reading its input";
    EXPECT_EQ(end->status, 3);
    EXPECT_EQ(end->err, "korvanex calc: standard output: Broken pipe\n");
}

// A folder of the test's own, for the picture and whatever comes beside it.
class PictureFolder : public ::testing::Test {
protected:
    PictureFolder() {
        std::string pattern = ::testing::TempDir() + "calc-picture-XXXXXX";
        folder_ = mkdtemp(pattern.data());
    }
    ~PictureFolder() override { std::filesystem::remove_all(folder_); }

    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) found.push_back(entry.path().filename());
        std::sort(found.begin(), found.end());
        return found;
    }
    static void write(const std::string& file, const std::string& text) { std::ofstream(file) << text; }

private:
    std::string folder_;
};

// The program's memory once it has started, its handlers set.
std::uint64_t program_started(const Started& run) {
    EXPECT_TRUE(run.wait_until([&] { return run.catches(SIGINT); }, 30s));
    return run.resident_bytes();
}

// The trials' keys fill the memory as they are worked out.
void trials_under_way(const Started& run) {
    const std::uint64_t started = program_started(run);
    ASSERT_TRUE(run.wait_until([&] { return run.resident_bytes() > started + (32u << 20); }, 30s));
}

struct Signalled {
    int signal;
    int status;
};

class SignalDuringTheTrials : public PictureFolder, public ::testing::WithParamInterface<Signalled> {};

// Nothing written, no picture, and no temporary file left behind either.
TEST_P(SignalDuringTheTrials, EndsTheRunWithItsStatusAndNoFile) {
    const std::string svg = path("h.svg");
    Started run(Launch{with(uncertain, {"--trials", "100000000", "--threads", "1", "--svg", svg})});
    trials_under_way(run);
    run.signal(GetParam().signal);
    const auto end = run.finished();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, GetParam().status);
    EXPECT_TRUE(end->exited);
    EXPECT_EQ(end->out, "");
    EXPECT_EQ(names(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(IntTermHupQuit, SignalDuringTheTrials,
                         ::testing::Values(Signalled{SIGINT, 130}, Signalled{SIGTERM, 143}, Signalled{SIGHUP, 129},
                                           Signalled{SIGQUIT, 131}),
                         [](const auto& info) { return std::to_string(info.param.signal); });

// With a narrow coverage the statistics gather nearly every key twice over,
// which shows in the memory once the trials are done.
TEST_F(PictureFolder, CtrlCDuringTheStatisticsEndsTheRun) {
    const std::string svg = path("h.svg");
    constexpr std::uint64_t trials = 20'000'000;
    Started run(Launch{with(uncertain, {"--trials", std::to_string(trials), "--threads", "1", "--coverage", "0.01",
                                        "--svg", svg})});
    const std::uint64_t started = program_started(run);
    ASSERT_TRUE(run.wait_until([&] { return run.resident_bytes() > started + 8 * trials; }, 60s));
    run.signal(SIGINT);
    const auto end = run.finished();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 130);
    EXPECT_EQ(end->out, "");
    EXPECT_EQ(names(), std::vector<std::string>{});
}

// Trials until stable, of a radius whose spread has no end in sight (1/M
// near 0): tens of millions of them.
const std::vector<std::string> unsettled = {"curve-radius", "chord=100", "ordinate=uniform(1E-12,1)", "--trials", "auto"};

TEST_F(PictureFolder, CtrlCEndsARunOfTrialsUntilStable) {
    const std::string svg = path("h.svg");
    Started run(Launch{with(unsettled, {"--threads", "1", "--svg", svg})});
    trials_under_way(run);
    run.signal(SIGINT);
    const auto end = run.finished();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 130);
    EXPECT_EQ(end->out, "");
    EXPECT_EQ(names(), std::vector<std::string>{});
}

// A read cut by the signal is no end of input: the line answered stays, and
// the status says the batch was stopped.
TEST(CalcSignals, CtrlCWhileABatchWaitsForItsInput) {
    Started run(Launch{{"--batch", "-"}, "", true});
    run.send(point_line + "\n");
    ASSERT_TRUE(run.wait_until([&] { return run.out_so_far().find('\n') != std::string::npos; }, 30s));
    run.signal(SIGINT);
    const auto end = run.finished();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 130);
    const std::vector<std::string> lines = lines_of(end->out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(lines[0])["results"]["speed"]["point"], "47.6314");
}

TEST(CalcSignals, CtrlCStopsABatchOfPointsBetweenWholeLines) {
    constexpr std::size_t count = 100'000;
    std::string input;
    for (std::size_t i = 0; i < count; ++i) input += point_line + "\n";
    Started run(Launch{{"--batch", "-"}, input});
    ASSERT_TRUE(run.wait_until([&] { return !run.out_so_far().empty(); }, 30s));
    run.signal(SIGINT);
    const auto end = run.finished();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 130);
    ASSERT_EQ(end->out.back(), '\n');
    const std::vector<std::string> lines = lines_of(end->out);
    EXPECT_LT(lines.size(), count);
    for (const std::string& line : lines) EXPECT_EQ(nlohmann::json::parse(line)["results"]["speed"]["point"], "47.6314");
}

struct RefusedPicture {
    const char* name;
    std::function<void(const std::string& path)> make;  // what stands at PATH
    const char* reason;
};

// Refused before any work: the trials would take a long while first.
TEST_F(PictureFolder, APathThatCannotTakeThePictureIsRefusedAndLeftAsItWas) {
    const std::string victim = path("victim.txt");
    write(victim, "kept\n");
    const std::vector<RefusedPicture> cases = {
        {"folder", [](const std::string& at) { mkdir(at.c_str(), 0755); }, "it is a folder"},
        {"FIFO", [](const std::string& at) { mkfifo(at.c_str(), 0644); }, "it is a FIFO, not a regular file"},
        {"device",
         [](const std::string& at) { ASSERT_EQ(mknod(at.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0) << "needs root"; },
         "it is a device, not a regular file"},
        {"symbolic link", [&](const std::string& at) { symlink(victim.c_str(), at.c_str()); },
         "it is a symbolic link (give the file it points to)"},
        {"read-only file",
         [](const std::string& at) {
             write(at, "kept\n");
             chmod(at.c_str(), 0444);
         },
         "it is read-only"},
        {"missing folder", [](const std::string&) {}, "its folder does not exist"},
    };
    for (const RefusedPicture& refused : cases) {
        SCOPED_TRACE(refused.name);
        const std::string at = refused.name == std::string("missing folder") ? path("missing/h.svg") : path("h.svg");
        refused.make(at);
        struct stat before{};
        lstat(at.c_str(), &before);
        Started run(Launch{with(uncertain, {"--trials", "10000000", "--svg", at})});
        const auto end = run.finished(30s);
        ASSERT_TRUE(end) << "still running";
        EXPECT_EQ(end->status, 2);
        EXPECT_EQ(end->out, "");
        EXPECT_EQ(end->err, "korvanex calc: --svg '" + at + "': " + refused.reason + "\n");
        struct stat after{};
        lstat(at.c_str(), &after);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(file_text(victim), "kept\n");
        std::filesystem::remove_all(at);
    }
}

// The old way named the temporary file after the process: a link planted
// there was written through.
TEST_F(PictureFolder, ALinkPlantedBesideThePictureIsNotWrittenThrough) {
    const std::string svg = path("h.svg");
    const std::string victim = path("victim.txt");
    write(victim, "kept\n");
    Started run(Launch{with(uncertain, {"--trials", "1000", "--svg", svg}), "", false, Output::file, [&] {
                           symlink(victim.c_str(), (svg + ".korvanex-" + std::to_string(getpid())).c_str());
                       }});
    const auto end = run.finished();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 0) << end->err;
    EXPECT_EQ(file_text(victim), "kept\n");
    EXPECT_FALSE(std::filesystem::is_symlink(svg));
    EXPECT_EQ(file_text(svg).rfind("<svg", 0), 0u);
}

TEST_F(PictureFolder, APictureReplacedKeepsItsModeAndLeavesNothingBeside) {
    const std::string svg = path("h.svg");
    write(svg, "old\n");
    chmod(svg.c_str(), 0640);
    const Finished end = calc(with(uncertain, {"--trials", "1000", "--svg", svg}));
    EXPECT_EQ(end.status, 0) << end.err;
    EXPECT_EQ(file_text(svg).rfind("<svg", 0), 0u);
    struct stat status{};
    stat(svg.c_str(), &status);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    // The one-at-a-time chart beside it, and nothing else.
    EXPECT_EQ(names(), (std::vector<std::string>{"h.svg", "h.tornado.svg"}));
}

// The output is worked out and written; the picture's failure has a status
// of its own.
TEST_F(PictureFolder, APictureThatCannotBeWrittenIsReportedWithStatus3) {
    const std::string svg = path("h.svg");
    Started run(Launch{with(uncertain, {"--trials", "1000", "--json", "--svg", svg}), "", false, Output::file, [] {
                           const rlimit small{2000, 2000};  // bytes: the JSON fits, the picture does not
                           setrlimit(RLIMIT_FSIZE, &small);
                       }});
    const auto end = run.finished();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 3);
    // Each picture is named, the one-at-a-time chart beside the histogram.
    EXPECT_EQ(end->err, "korvanex calc: --svg '" + svg + "': File too large\nkorvanex calc: --svg '" + path("h.tornado.svg") +
                            "': File too large\n");
    EXPECT_EQ(nlohmann::json::parse(end->out)["trials"], 1000);
    EXPECT_EQ(names(), std::vector<std::string>{});
}

TEST_F(PictureFolder, NoPictureIsDrawnWhereNoTrialHadAResult) {
    const std::string svg = path("h.svg");
    const Finished end = calc({"skid-speed", "distance=100", "drag=triangular(-1,0,0)", "--trials", "1000", "--svg", svg});
    EXPECT_EQ(end.status, 3);
    EXPECT_EQ(end.err, "korvanex calc: --svg '" + svg + "': not written: no trial had a result, so there is no histogram\n");
    EXPECT_NE(end.out.find("no trial had a result"), std::string::npos) << end.out;
    // The one-at-a-time chart needs no trial.
    EXPECT_EQ(names(), std::vector<std::string>{"h.tornado.svg"});
}

TEST(CalcLimits, MoreThreadsThanProcessorsWorkAsMany) {
    const std::vector<std::string> run = with(uncertain, {"--trials", "100000", "--json", "--threads"});
    const Finished many = calc(with(run, {"50000"}));
    EXPECT_EQ(many.status, 0) << many.err;
    EXPECT_EQ(many.out, calc(with(run, {"1"})).out);
}

struct MemoryLimited {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
    rlim_t address_space;  // bytes
    int status;
    std::string out;  // the lines expected, each as far as given
    std::string err;
};

// A limit of the process's own, not the machine's memory: the check reads
// it, and an allocation that fails all the same is one line and status 4.
TEST(CalcLimits, MemoryBeyondTheProcesssLimitsIsRefusedOrReported) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow takes more address space than any limit here";
#endif
    // The statistics of a narrow coverage take more than the check allows for.
    const std::string narrow = R"j({"calculation": "skid-speed", "inputs": {"distance": "normal(100,1)", )j"
                               R"j("drag": "0.65..0.8"}, "trials": 10000000, "coverage": 0.01})j";
    const std::vector<MemoryLimited> cases = {
        {"refused before it starts", with(uncertain, {"--trials", "100000000"}), "", 200'000'000, 2, "",
         "korvanex calc: --trials 100000000: Monte Carlo needs about 1.1 GB of memory, more than the 0."},
        {"refused in a batch, naming the line's key",
         {"--batch", "-"},
         R"j({"calculation": "skid-speed", "inputs": {"distance": "100", "drag": "0.65..0.8"}, "trials": 100000000})j" "\n",
         200'000'000, 2, R"({"line":1,"error":"'trials' 100000000: Monte Carlo needs about 1.1 GB of memory, more than the 0.)", ""},
        {"failing anyway", with(uncertain, {"--trials", "10000000", "--coverage", "0.01", "--threads", "1"}), "",
         160'000'000, 4, "", "korvanex calc: not enough memory for this calculation\n"},
        {"failing in a batch", {"--batch", "-", "--threads", "1"}, narrow + "\n" + point_line + "\n", 160'000'000, 4,
         R"({"line":1,"error":"not enough memory for this calculation"})"
         "\n"
         R"({"calculation":"skid-speed")",
         ""},
    };
    for (const MemoryLimited& limited : cases) {
        SCOPED_TRACE(limited.name);
        Started run(Launch{limited.arguments, limited.input, false, Output::file, [&] {
                               const rlimit limit{limited.address_space, limited.address_space};
                               setrlimit(RLIMIT_AS, &limit);
                           }});
        const auto end = run.finished();
        ASSERT_TRUE(end);
        EXPECT_EQ(end->status, limited.status) << end->err;
        EXPECT_EQ(end->out.substr(0, limited.out.size()), limited.out);
        EXPECT_EQ(end->err.substr(0, limited.err.size()), limited.err);
    }
}

// A run until stable that the memory cannot take to its end stops at the
// last whole batch it holds, says so and reports the figures as not stable.
TEST(CalcLimits, TrialsUntilStableEndWhereTheMemoryDoes) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow takes more address space than any limit here";
#endif
    Started run(Launch{with(unsettled, {"--json", "--threads", "2"}), "", false, Output::file, [] {
                           const rlimit limit{300'000'000, 300'000'000};
                           setrlimit(RLIMIT_AS, &limit);
                       }});
    const auto end = run.finished();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 0) << end->err;
    const auto json = nlohmann::json::parse(end->out);
    const std::uint64_t trials = json["adaptive"]["trials"];
    EXPECT_EQ(trials % 10000, 0u);
    EXPECT_LT(trials, 30'000'000u);
    EXPECT_EQ(json["results"]["radius"]["adaptive"]["stable"], false);
    EXPECT_EQ(end->err, "korvanex calc: warning: Monte Carlo did not become stable within " + std::to_string(trials) +
                            " trials, all that the memory holds (radius)\n");
    // A case says so in its warnings too, naming STEP.RESULT.
    Launch of_case{{"-", "--json", "--threads", "2"},
                   R"j({"steps": [{"name": "curve", "calculation": "curve-radius", "inputs": {"chord": "100", )j"
                   R"j("ordinate": "uniform(1E-12,1)"}}], "trials": "auto"})j",
                   false, Output::file, [] {
                       const rlimit limit{300'000'000, 300'000'000};
                       setrlimit(RLIMIT_AS, &limit);
                   }};
    of_case.command = "case";
    Started case_run(of_case);
    const auto case_end = case_run.finished();
    ASSERT_TRUE(case_end);
    EXPECT_EQ(case_end->status, 0) << case_end->err;
    const auto case_json = nlohmann::json::parse(case_end->out);
    const std::string warning = "Monte Carlo did not become stable within " +
                                std::to_string(case_json["adaptive"]["trials"].get<std::uint64_t>()) +
                                " trials, all that the memory holds (curve.radius)";
    EXPECT_EQ(case_json["warnings"], nlohmann::json::array({{{"input", nullptr}, {"text", warning}}}));
    EXPECT_EQ(case_end->err, "korvanex case: warning: " + warning + "\n");
}

}  // namespace
}  // namespace korvanex::calc_run
