#include "app/calc_command.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>
#include <unistd.h>

#include "app/calc_worksheet.h"
#include "uncertainty/adaptive.h"
#include "uncertainty/histogram_svg.h"
#include "uncertainty/parallel.h"
#include "uncertainty/report_json.h"
#include "uncertainty/request_line.h"

namespace korvanex {

namespace {

using namespace uncertainty;
using Clock = std::chrono::steady_clock;

constexpr std::string_view usage =
    "Usage: korvanex calc CALCULATION NAME=VALUE... [--json] [--trials N|auto] [--digits N]\n"
    "                     [--seed N] [--coverage P] [--threads N] [--svg FILE]\n"
    "       korvanex calc --list [--json]\n"
    "       korvanex calc CALCULATION --help\n"
    "       korvanex calc --batch FILE\n";

constexpr std::string_view values_help_tail =
    "Exit status: 0 worked out, 1 the calculation fails at its nominal values as a\n"
    "screen would, 2 a bad request (any bad line of a batch), 130 stopped by Ctrl-C.\n";

constexpr std::string_view values_help =
    "A VALUE is a number as a screen reads it (100, .7, 1E3), optionally with a\n"
    "unit (30.48m, 72kmh; ft m, mph kmh fps mps, lb kg), a range LOW..HIGH, or\n"
    "normal(MEAN,SD), uniform(LOW,HIGH) or triangular(LOW,MODE,HIGH).\n"
    "  --json        one JSON object instead of the worksheet\n"
    "  --trials N    Monte Carlo trials (1 to 1000000000, default 1000000); auto:\n"
    "                batches until the figures are stable, at most 1000000000\n"
    "  --digits N    significant digits of u held meaningful, 1 or 2 (default 2)\n"
    "  --seed N      the seed of the draws (default 1)\n"
    "  --coverage P  the coverage probability, between 0 and 1 (default 0.95)\n"
    "  --threads N   threads for Monte Carlo (default: every core)\n"
    "  --svg FILE    the histogram as an SVG picture\n"
    "  --batch FILE  JSON Lines in, JSON Lines out; FILE - is standard input\n";

std::atomic<bool> interrupted{false};

extern "C" void on_interrupt(int) { interrupted.store(true); }

// Ctrl-C stops a run cleanly while it is installed.
class InterruptCatcher {
public:
    InterruptCatcher() {
        struct sigaction action{};
        action.sa_handler = on_interrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previous_);
    }
    ~InterruptCatcher() { sigaction(SIGINT, &previous_, nullptr); }
    InterruptCatcher(const InterruptCatcher&) = delete;
    InterruptCatcher& operator=(const InterruptCatcher&) = delete;

private:
    struct sigaction previous_{};
};

struct Options {
    bool list = false;
    bool json = false;
    bool help = false;
    std::uint64_t trials = default_trials;
    bool adaptive = false;
    int digits = default_digits;
    std::uint64_t seed = default_seed;
    double coverage = default_coverage;
    unsigned threads = 0;
    std::string svg;
    std::optional<std::string> batch;
    std::vector<std::string> arguments;
};

int refuse(std::string_view problem) {
    std::fprintf(stderr, "korvanex calc: %.*s\n", static_cast<int>(problem.size()), problem.data());
    return exit_calc_bad_argument;
}

int fail(std::string_view problem) {
    std::fprintf(stderr, "korvanex calc: %.*s\n", static_cast<int>(problem.size()), problem.data());
    return exit_calc_failed;
}

// A problem of the options, or none.
std::optional<std::string> options_problem(const Options& options) {
    if (auto problem = trials_problem(options.trials)) return "--trials " + *problem;
    if (auto problem = coverage_problem(options.coverage)) return "--coverage " + *problem;
    if (auto problem = digits_problem(options.digits)) return "--digits " + *problem;
    return std::nullopt;
}

std::variant<Options, std::string> read_options(std::span<const std::string_view> arguments) {
    Options options;
    CLI::App app("", "korvanex calc");
    app.set_help_flag();
    app.add_flag("--list", options.list);
    app.add_flag("--json", options.json);
    app.add_flag("--help,-h", options.help);
    std::string trials;
    app.add_option("--trials", trials);
    app.add_option("--digits", options.digits);
    app.add_option("--seed", options.seed);
    app.add_option("--coverage", options.coverage);
    app.add_option("--threads", options.threads)->check(CLI::PositiveNumber);
    app.add_option("--svg", options.svg);
    app.add_option("--batch", options.batch);
    app.add_option("arguments", options.arguments);
    std::vector<std::string> words(arguments.rbegin(), arguments.rend());
    try {
        app.parse(words);
    } catch (const CLI::ParseError& error) {
        std::string message = error.what();
        if (message.find("PositiveNumber") != std::string::npos || message.find("--threads") != std::string::npos)
            message = "--threads must be at least 1";
        return message;
    }
    options.adaptive = trials == adaptive_trials;
    if (!trials.empty() && !options.adaptive && !CLI::detail::lexical_cast(trials, options.trials))
        return "--trials must be a whole number or " + std::string(adaptive_trials);
    if (auto problem = options_problem(options)) return *problem;
    return options;
}

unsigned thread_count(const Options& options) {
    if (options.threads > 0) return options.threads;
    return std::max(1u, std::thread::hardware_concurrency());
}

// A bar on standard error, when it is a terminal and the run has lasted a
// second.
class ProgressBar {
public:
    explicit ProgressBar(std::uint64_t trials)
        : trials_(trials), shown_(isatty(STDERR_FILENO) != 0), started_(Clock::now()) {}
    ~ProgressBar() { clear(); }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void show(double share) {
        if (!shown_ || Clock::now() - started_ < std::chrono::seconds(1)) return;
        constexpr int width = 30;
        const int filled = static_cast<int>(share * width);
        std::fprintf(stderr, "\rMonte Carlo [%s%s] %3d%% of %llu trials", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                     std::string(static_cast<std::size_t>(width - filled), '.').c_str(), static_cast<int>(share * 100),
                     static_cast<unsigned long long>(trials_));
        drawn_ = true;
    }
    // An adaptive run does not know its end.
    void show_trials(std::uint64_t trials) {
        if (!shown_ || Clock::now() - started_ < std::chrono::seconds(1)) return;
        std::fprintf(stderr, "\rMonte Carlo, trials until the figures are stable: %llu so far",
                     static_cast<unsigned long long>(trials));
        drawn_ = true;
    }
    void clear() {
        if (drawn_) std::fputs("\r\033[K", stderr);
        drawn_ = false;
    }

private:
    std::uint64_t trials_;
    bool shown_;
    bool drawn_ = false;
    Clock::time_point started_;
};

// The memory this machine has, in bytes; none where it cannot be told.
std::optional<std::uint64_t> memory_here() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) return std::nullopt;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

// The most trials an adaptive run may reach: 10⁹, or fewer where the memory
// holds no more.
std::uint64_t adaptive_most_trials(const Prepared& prepared) {
    const auto memory = memory_here();
    const std::uint64_t per_trial = MonteCarlo::bytes_needed(*prepared.calculation, 1);
    return memory ? std::min(most_trials, *memory / per_trial) : most_trials;
}

// Said on standard error: the figures of every trial are reported all the
// same, marked as not stable.
void warn_unstable(const Analysis& analysis, std::string_view where) {
    std::string names;
    const auto results = analysis.prepared.results();
    for (std::size_t r = 0; r < results.size(); ++r)
        if (analysis.adaptive->results[r].delta && !analysis.adaptive->results[r].stable)
            names += (names.empty() ? "" : ", ") + std::string(results[r]->name);
    if (names.empty()) return;
    std::fprintf(stderr, "korvanex calc: warning: %.*sMonte Carlo did not become stable within %llu trials (%s)\n",
                 static_cast<int>(where.size()), where.data(), static_cast<unsigned long long>(analysis.adaptive->trials),
                 names.c_str());
}

std::optional<Analysis> analysed_adaptively(Analysis analysis, unsigned threads) {
    const Prepared& prepared = analysis.prepared;
    ProgressBar bar(0);
    Workers workers(threads);
    auto run = run_adaptive_monte_carlo(*prepared.calculation, prepared.inputs, prepared.seed, prepared.coverage,
                                        prepared.digits, adaptive_most_trials(prepared), workers.parallel_for(),
                                        interrupted, [&bar](std::uint64_t trials) { bar.show_trials(trials); });
    if (!run) return std::nullopt;
    bar.clear();
    analysis.prepared.trials = run->outcome.trials;
    analysis.monte_carlo = std::move(run->results);
    analysis.adaptive = std::move(run->outcome);
    return analysis;
}

// The whole analysis; none when Ctrl-C stopped it.
std::optional<Analysis> analysed(const Prepared& prepared, formulas::Worked point, unsigned threads) {
    Analysis analysis = analysis_before_monte_carlo(prepared, std::move(point));
    if (!prepared.uncertain()) return analysis;
    if (prepared.adaptive) return analysed_adaptively(std::move(analysis), threads);
    MonteCarlo monte_carlo(*prepared.calculation, prepared.inputs, prepared.trials, prepared.seed);
    ProgressBar bar(prepared.trials);
    Workers workers(threads);
    if (!run_monte_carlo(monte_carlo, workers, interrupted, [&bar](double share) { bar.show(share); })) return std::nullopt;
    bar.clear();
    analysis.monte_carlo = monte_carlo.results(prepared.coverage, workers.parallel_for());
    return analysis;
}

// Monte Carlo keeps every trial's results: more than the machine's memory
// is refused before it starts.
std::optional<std::string> memory_problem(const Prepared& prepared) {
    if (!prepared.uncertain()) return std::nullopt;
    if (prepared.adaptive) {
        if (auto problem = adaptive_problem(prepared.coverage, adaptive_most_trials(prepared)))
            return "--trials auto: " + *problem;
        return std::nullopt;
    }
    const std::uint64_t needed = MonteCarlo::bytes_needed(*prepared.calculation, prepared.trials);
    const auto here = memory_here();
    if (!here) return std::nullopt;
    const std::uint64_t memory = *here;
    if (needed <= memory) return std::nullopt;
    constexpr double gigabyte = 1 << 30;
    char text[160];
    std::snprintf(text, sizeof text, "--trials %llu: Monte Carlo needs about %.1f GB of memory, more than the %.1f GB here",
                  static_cast<unsigned long long>(prepared.trials), static_cast<double>(needed) / gigabyte,
                  static_cast<double>(memory) / gigabyte);
    return std::string(text);
}

// The calculation named first, and the settings of the options.
Request request_of(const Options& options) {
    Request request;
    if (!options.arguments.empty()) request.calculation = options.arguments.front();
    request.trials = options.trials;
    request.adaptive = options.adaptive;
    request.digits = options.digits;
    request.seed = options.seed;
    request.coverage = options.coverage;
    return request;
}

// The file is written beside its place and moved there whole.
class SvgFile {
public:
    explicit SvgFile(std::filesystem::path path) : path_(std::move(path)), temporary_(path_) {
        temporary_ += ".korvanex-" + std::to_string(getpid());
        std::ofstream probe(temporary_);
        usable_ = probe.good();
    }
    ~SvgFile() {
        std::error_code ignored;
        if (!committed_) std::filesystem::remove(temporary_, ignored);
    }
    SvgFile(const SvgFile&) = delete;
    SvgFile& operator=(const SvgFile&) = delete;

    bool usable() const { return usable_; }
    bool commit(const std::string& svg) {
        std::ofstream out(temporary_, std::ios::trunc);
        out << svg;
        out.close();
        std::error_code error;
        if (out.fail()) return false;
        std::filesystem::rename(temporary_, path_, error);
        committed_ = !error;
        return committed_;
    }

private:
    std::filesystem::path path_;
    std::filesystem::path temporary_;
    bool usable_ = false;
    bool committed_ = false;
};

// The first result's: the others are read off it.
std::string histogram_of(const Analysis& analysis) {
    for (std::size_t r = 0; r < analysis.monte_carlo.size(); ++r)
        if (std::string svg = result_histogram_svg(analysis, r); !svg.empty()) return svg;
    return {};
}

void print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

int one_calculation(const Options& options) {
    Request request = request_of(options);
    for (std::size_t i = 1; i < options.arguments.size(); ++i) {
        const std::string& argument = options.arguments[i];
        const std::size_t equals = argument.find('=');
        if (equals == std::string::npos || equals == 0) return refuse("'" + argument + "' is not NAME=VALUE");
        request.inputs.emplace_back(argument.substr(0, equals), argument.substr(equals + 1));
    }
    auto prepared = prepare(request);
    if (auto* problem = std::get_if<std::string>(&prepared)) return refuse(*problem);
    const Prepared& ready = std::get<Prepared>(prepared);
    std::optional<SvgFile> svg;
    if (!options.svg.empty()) {
        if (!ready.uncertain()) return refuse("--svg " + options.svg + ": a histogram needs an uncertain input");
        svg.emplace(options.svg);
        if (!svg->usable()) return refuse("--svg " + options.svg + ": cannot write the file");
    }
    if (auto problem = memory_problem(ready)) return refuse(*problem);
    auto point = point_of(ready);
    if (auto* failure = std::get_if<PointFailure>(&point)) return fail(failure->message);
    const InterruptCatcher catcher;
    const std::optional<Analysis> analysis = analysed(ready, std::get<formulas::Worked>(std::move(point)), thread_count(options));
    if (!analysis) return exit_calc_interrupted;
    if (analysis->adaptive) warn_unstable(*analysis, "");
    if (svg && !svg->commit(histogram_of(*analysis))) return fail("--svg " + options.svg + ": cannot write the file");
    print(options.json ? analysis_json(*analysis).dump() + "\n" : calc_worksheet(*analysis));
    return 0;
}

int batch(const Options& options) {
    std::ifstream file;
    if (*options.batch != "-") {
        file.open(*options.batch);
        if (!file) return refuse("--batch " + *options.batch + ": cannot read the file");
    }
    std::istream& in = *options.batch == "-" ? std::cin : file;
    const InterruptCatcher catcher;
    bool refused = false;
    bool failed = false;
    std::string line;
    for (std::size_t number = 1; std::getline(in, line); ++number) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        auto request = request_of_line(line, request_of(options));
        std::variant<Prepared, std::string> prepared =
            std::holds_alternative<Request>(request) ? prepare(std::get<Request>(request))
                                                     : std::variant<Prepared, std::string>(std::get<std::string>(request));
        if (auto* problem = std::get_if<std::string>(&prepared)) {
            refused = true;
            print(line_error_json(number, *problem).dump() + "\n");
            continue;
        }
        if (auto problem = memory_problem(std::get<Prepared>(prepared))) {
            refused = true;
            print(line_error_json(number, *problem).dump() + "\n");
            continue;
        }
        auto point = point_of(std::get<Prepared>(prepared));
        if (auto* failure = std::get_if<PointFailure>(&point)) {
            failed = true;
            print(line_error_json(number, failure->message).dump() + "\n");
            continue;
        }
        const auto analysis = analysed(std::get<Prepared>(prepared), std::get<formulas::Worked>(std::move(point)),
                                       thread_count(options));
        if (!analysis) return exit_calc_interrupted;
        if (analysis->adaptive) warn_unstable(*analysis, "line " + std::to_string(number) + ": ");
        print(analysis_json(*analysis).dump() + "\n");
    }
    if (refused) return exit_calc_bad_argument;
    return failed ? exit_calc_failed : 0;
}

}  // namespace

std::string_view calc_usage_text() { return usage; }

int run_calc_command(std::span<const std::string_view> arguments) {
    auto read = read_options(arguments);
    if (auto* problem = std::get_if<std::string>(&read)) return refuse(*problem);
    const Options& options = std::get<Options>(read);
    if (options.list) {
        if (!options.arguments.empty()) return refuse("--list takes no calculation");
        print(options.json ? calculations_json().dump() + "\n" : calculation_list());
        return 0;
    }
    if (options.batch) {
        if (!options.arguments.empty()) return refuse("--batch takes its calculations from the file");
        return batch(options);
    }
    if (options.arguments.empty()) {
        if (options.help) {
            print(std::string(usage) + std::string(values_help) + std::string(values_help_tail));
            return 0;
        }
        return refuse("a calculation is needed (korvanex calc --list names them)");
    }
    if (options.help) {
        const auto* command = formulas::command_calculation(options.arguments.front());
        if (command == nullptr) return refuse("unknown calculation '" + options.arguments.front() + "'");
        print(calculation_help(*command) + "\n" + std::string(values_help) + std::string(values_help_tail));
        return 0;
    }
    return one_calculation(options);
}

}  // namespace korvanex
