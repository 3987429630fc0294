#include "app/calc_command.h"

#include <algorithm>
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
#include "console/safe_text.h"
#include "uncertainty/histogram_svg.h"
#include "uncertainty/parallel.h"
#include "uncertainty/report_json.h"
#include "uncertainty/request_line.h"
#include "uncertainty/settings.h"

namespace korvanex {

namespace {

using namespace uncertainty;
using Clock = std::chrono::steady_clock;

constexpr std::string_view usage =
    "Usage: korvanex calc CALCULATION NAME=VALUE... [--json] [--trials N] [--seed N]\n"
    "                     [--coverage P] [--threads N] [--svg FILE]\n"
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
    "  --trials N    Monte Carlo trials, 1 to 1000000000 (default 1000000)\n"
    "  --seed N      the seed of the draws, 0 to 18446744073709551615 (default 1)\n"
    "  --coverage P  the coverage probability, between 0 and 1 (default 0.95)\n"
    "  --threads N   threads for Monte Carlo, 1 to 1024 (default: every core)\n"
    "  --svg FILE    the histogram as an SVG picture\n"
    "  --batch FILE  JSON Lines in, JSON Lines out; FILE - is standard input\n"
    "N is written in decimal digits only (010 is ten), P as a decimal number\n"
    "(0.95, .95, 95E-2); neither takes a sign or a blank.\n";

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

// The most threads --threads takes.
constexpr WholeNumberRange thread_range{1, 1024};

// A value option as CLI11 sorts the arguments: every text given for it, so
// that the refusals are the program's own words, each naming the option.
struct ValueOption {
    std::string_view name;
    std::string_view needs;  // what its value is: "a whole number"
    std::vector<std::string> given;
};

// Reads each option's texts by the rules every front end shares, keeping
// the first refusal.
class OptionReader {
public:
    std::optional<std::string> problem;

    void flag(std::string_view name, const std::vector<std::string>& given, bool& into) {
        if (given.empty()) return;
        // CLI11 gives a flag typed alone as "true".
        if (std::any_of(given.begin(), given.end(), [](const std::string& text) { return text != "true"; }))
            return refuse(std::string(name) + " takes no value");
        into = true;
    }
    // The one text of an option given, none otherwise.
    std::optional<std::string> text(const ValueOption& option) {
        if (option.given.empty()) return std::nullopt;
        if (option.given.size() > 1) refuse(std::string(option.name) + " is given more than once");
        else if (option.given.front().empty()) refuse(std::string(option.name) + " needs " + std::string(option.needs));
        else return option.given.front();
        return std::nullopt;
    }
    template <typename Number>
    void whole_number(const ValueOption& option, WholeNumberRange range, Number& into) {
        const auto typed = text(option);
        if (!typed) return;
        const auto value = range.read(*typed);
        if (!value) return refuse(not_taken(option, range.rule(), *typed));
        into = static_cast<Number>(*value);
    }
    void coverage(const ValueOption& option, double& into) {
        const auto typed = text(option);
        if (!typed) return;
        const auto value = read_coverage(*typed);
        if (!value) return refuse(not_taken(option, coverage_rule, *typed));
        into = *value;
    }

private:
    void refuse(std::string why) {
        if (!problem) problem = std::move(why);
    }
    static std::string not_taken(const ValueOption& option, std::string_view rule, std::string_view typed) {
        return std::string(option.name) + " " + std::string(rule) + ", not " + quoted_excerpt(typed, '\'');
    }
};

// An option CLI11 does not know, named without its value, if it has a name.
std::string unknown_option(std::string_view argument) {
    const std::string_view name = argument.substr(0, argument.find('='));
    return "unknown option " + quoted_excerpt(name.find_first_not_of('-') == std::string_view::npos ? argument : name, '\'');
}

std::variant<Options, std::string> read_options(std::span<const std::string_view> arguments) {
    Options options;
    CLI::App app("", "korvanex calc");
    app.set_help_flag();
    app.allow_extras();
    std::vector<std::string> list;
    std::vector<std::string> json;
    std::vector<std::string> help;
    app.add_flag("--list", list);
    app.add_flag("--json", json);
    app.add_flag("--help,-h", help);
    ValueOption trials{"--trials", "a whole number", {}};
    ValueOption seed{"--seed", "a whole number", {}};
    ValueOption coverage{"--coverage", "a number", {}};
    ValueOption threads{"--threads", "a whole number", {}};
    ValueOption svg{"--svg", "a file name", {}};
    ValueOption batch{"--batch", "a file name", {}};
    for (ValueOption* option : {&trials, &seed, &coverage, &threads, &svg, &batch})
        app.add_option(std::string(option->name), option->given)
            ->expected(0, 1)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
            ->allow_extra_args(false);
    app.add_option("arguments", options.arguments);
    std::vector<std::string> words(arguments.rbegin(), arguments.rend());
    try {
        app.parse(words);
    } catch (const CLI::ParseError&) {
        // Every text is taken as it is, so this is not expected; the message
        // stays the program's own all the same.
        return std::string("the options cannot be read");
    }
    for (const std::string& extra : app.remaining())
        if (extra != "--") return unknown_option(extra);
    OptionReader read;
    read.flag("--list", list, options.list);
    read.flag("--json", json, options.json);
    read.flag("--help", help, options.help);
    read.whole_number(trials, trials_range, options.trials);
    read.whole_number(seed, seed_range, options.seed);
    read.coverage(coverage, options.coverage);
    read.whole_number(threads, thread_range, options.threads);
    options.svg = read.text(svg).value_or("");
    options.batch = read.text(batch);
    if (read.problem) return *read.problem;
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

// The whole analysis; none when Ctrl-C stopped it.
std::optional<Analysis> analysed(const Prepared& prepared, formulas::Worked point, unsigned threads) {
    Analysis analysis = analysis_before_monte_carlo(prepared, std::move(point));
    if (!prepared.uncertain()) return analysis;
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
    const std::uint64_t needed = MonteCarlo::bytes_needed(*prepared.calculation, prepared.trials);
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) return std::nullopt;
    const auto memory = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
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
        if (equals == std::string::npos || equals == 0) return refuse(quoted_excerpt(argument, '\'') + " is not NAME=VALUE");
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
        if (command == nullptr) return refuse(unknown_calculation(options.arguments.front()));
        print(calculation_help(*command) + "\n" + std::string(values_help) + std::string(values_help_tail));
        return 0;
    }
    return one_calculation(options);
}

}  // namespace korvanex
