#include "app/calc_command.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/calc_process.h"
#include "app/calc_record.h"
#include "app/calc_worksheet.h"
#include "console/safe_text.h"
#include "uncertainty/histogram_svg.h"
#include "uncertainty/tornado_svg.h"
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
    "                     [--record FILE [--case TEXT]]\n"
    "       korvanex calc --list [--json]\n"
    "       korvanex calc CALCULATION --help\n"
    "       korvanex calc --batch FILE\n";

constexpr std::string_view values_help_tail =
    "Exit status: 0 worked out, 1 the calculation fails at its nominal values as a\n"
    "screen would, 2 a bad request (any bad line of a batch), 3 standard output, the\n"
    "--svg picture or the batch could not be written or read, 4 not enough memory;\n"
    "130 Ctrl-C (SIGINT), 129 SIGHUP, 131 SIGQUIT, 143 SIGTERM.\n";

constexpr std::string_view values_help =
    "A VALUE is a number as a screen reads it (100, .7, 1E3), optionally with a\n"
    "unit (30.48m, 72kmh; ft m, mph kmh fps mps, lb kg), a range LOW..HIGH, or\n"
    "normal(MEAN,SD), uniform(LOW,HIGH) or triangular(LOW,MODE,HIGH).\n"
    "  --json        one JSON object instead of the worksheet\n"
    "  --trials N    Monte Carlo trials, 1 to 1000000000 (default 1000000)\n"
    "  --seed N      the seed of the draws, 0 to 18446744073709551615 (default 1)\n"
    "  --coverage P  the coverage probability, between 0 and 1 (default 0.95)\n"
    "  --threads N   threads for Monte Carlo (default and most: the processors\n"
    "                this process may run on)\n"
    "  --svg FILE    the histogram as an SVG picture (a regular file or none yet;\n"
    "                not a symbolic link), and beside it FILE.tornado.svg, each\n"
    "                input's effect one at a time (FILE without its .svg)\n"
    "  --record FILE append the calculation with its uncertainty to the case\n"
    "                record FILE, as `korvanex --record` keeps it\n"
    "  --case TEXT   the case reference of the entry and of the pictures\n"
    "  --batch FILE  JSON Lines in, JSON Lines out; FILE - is standard input\n"
    "N is written in decimal digits only (010 is ten), P as a decimal number\n"
    "(0.95, .95, 95E-2); neither takes a sign or a blank.\n";

struct Options {
    bool list = false;
    bool json = false;
    bool help = false;
    std::uint64_t trials = default_trials;
    std::uint64_t seed = default_seed;
    double coverage = default_coverage;
    unsigned threads = 0;
    std::optional<std::string> svg;
    std::optional<std::string> batch;
    std::optional<std::string> record;
    std::optional<std::string> case_reference;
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

// Any count of threads is taken; no more than the processors are started.
constexpr WholeNumberRange thread_range{1, std::numeric_limits<unsigned>::max()};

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
    ValueOption record{"--record", "a file name", {}};
    ValueOption case_reference{"--case", "a text", {}};
    for (ValueOption* option : {&trials, &seed, &coverage, &threads, &svg, &batch, &record, &case_reference})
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
    options.svg = read.text(svg);
    options.batch = read.text(batch);
    options.record = read.text(record);
    options.case_reference = read.text(case_reference);
    if (read.problem) return *read.problem;
    return options;
}

// A file an option names, in a message: quoted as what was typed is, but
// whole, since the system bounds a file's name and every part of it counts.
std::string file_named(std::string_view option, std::string_view path) {
    return std::string(option) + " " + quoted(path, '\'');
}

// The combinations of options that make no sense, once each is read.
std::optional<std::string> combination_problem(const Options& options) {
    if (options.svg && options.svg->empty()) return "--svg needs a file name";
    if (options.svg && options.batch) return "--svg is not for --batch: a batch draws no picture";
    if (options.record && options.batch) return "--record is not for --batch: record each calculation on its own";
    if (options.case_reference && !options.record && !options.svg)
        return "--case needs --record or --svg, or its text goes nowhere";
    if (options.case_reference) {
        // The rule of both editions; a text it refuses is never cut down here.
        if (const auto problem = check_case_reference(*options.case_reference).problem) return "--case " + *problem;
    }
    return std::nullopt;
}

// As many as asked, but no more than the processors this process may run
// on: more would only wait for them.
unsigned thread_count(const Options& options) {
    const unsigned usable = usable_processors();
    return options.threads > 0 ? std::min(options.threads, usable) : usable;
}

// The run's threads, started when its first Monte Carlo needs them and
// kept to its end.
class Pool {
public:
    explicit Pool(unsigned threads) : threads_(threads) {}
    Workers& workers() {
        if (!workers_) workers_.emplace(threads_);
        return *workers_;
    }

private:
    unsigned threads_;
    std::optional<Workers> workers_;
};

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
        progress_bar_shown(true);
        std::fprintf(stderr, "\rMonte Carlo [%s%s] %3d%% of %llu trials", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                     std::string(static_cast<std::size_t>(width - filled), '.').c_str(), static_cast<int>(share * 100),
                     static_cast<unsigned long long>(trials_));
        drawn_ = true;
    }
    void clear() {
        if (drawn_) std::fputs("\r\033[K", stderr);
        drawn_ = false;
        progress_bar_shown(false);
    }

private:
    std::uint64_t trials_;
    bool shown_;
    bool drawn_ = false;
    Clock::time_point started_;
};

// The whole analysis. A signal ends the run in the middle of it.
Analysis analysed(const Prepared& prepared, formulas::Worked point, Pool& pool) {
    Analysis analysis = analysis_before_monte_carlo(prepared, std::move(point));
    if (!prepared.uncertain()) return analysis;
    MonteCarlo monte_carlo(*prepared.calculation, prepared.inputs, prepared.trials, prepared.seed);
    ProgressBar bar(prepared.trials);
    Workers& workers = pool.workers();
    run_monte_carlo(monte_carlo, workers, [&bar](double share) { bar.show(share); });
    bar.clear();
    analysis.monte_carlo = monte_carlo.results(prepared.coverage, workers.parallel_for());
    return analysis;
}

// Monte Carlo keeps every trial's results: more than the process may take
// is refused before it starts, naming the trials as the request gives them
// ("--trials", or a batch line's "'trials'").
std::optional<std::string> memory_problem(const Prepared& prepared, std::string_view trials_named) {
    if (!prepared.uncertain()) return std::nullopt;
    const std::uint64_t needed = MonteCarlo::bytes_needed(*prepared.calculation, prepared.trials);
    const std::optional<std::uint64_t> memory = memory_this_process_may_take();
    if (!memory || needed <= *memory) return std::nullopt;
    constexpr double gigabyte = 1 << 30;
    char text[160];
    std::snprintf(text, sizeof text, "%.*s %llu: Monte Carlo needs about %.1f GB of memory, more than the %.1f GB this process may take",
                  static_cast<int>(trials_named.size()), trials_named.data(), static_cast<unsigned long long>(prepared.trials), static_cast<double>(needed) / gigabyte,
                  static_cast<double>(*memory) / gigabyte);
    return std::string(text);
}

constexpr std::string_view not_enough_memory = "not enough memory for this calculation";

// The calculation named first, and the settings of the options.
Request request_of(const Options& options) {
    Request request;
    if (!options.arguments.empty()) request.calculation = options.arguments.front();
    request.trials = options.trials;
    request.seed = options.seed;
    request.coverage = options.coverage;
    return request;
}

// The first result that has a histogram: the others are read off it.
std::size_t pictured_result(const Analysis& analysis) {
    for (std::size_t r = 0; r < analysis.monte_carlo.size(); ++r)
        if (analysis.monte_carlo[r].statistics) return r;
    return 0;
}

std::string case_reference_of(const Options& options) { return options.case_reference.value_or(""); }

int not_written(std::string_view what, std::string_view reason) {
    std::fprintf(stderr, "korvanex calc: %.*s: %.*s\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(reason.size()), reason.data());
    return exit_calc_not_written;
}

// Written whole, with no signal cutting it short.
int show(const std::string& text) {
    const SignalsHeld held;
    if (auto problem = write_standard_output(text)) return not_written("standard output", *problem);
    return 0;
}

// The pictures wait beside their places until the output is out whole, and
// go in together or not at all: a run that a signal ends, or where one of
// them cannot be written, leaves none of them.
int show_with_pictures(const std::string& text, const Analysis& analysis, const Options& options) {
    const std::string& path = *options.svg;
    const std::string chart_path = tornado_path(path);
    const std::size_t r = pictured_result(analysis);
    const std::string case_reference = case_reference_of(options);
    PictureFile histogram(path);
    PictureFile chart(chart_path);
    const std::string svg = result_histogram_svg(analysis, r, case_reference);
    std::optional<std::string> problem =
        svg.empty() ? "not written: no trial had a result, so there is no histogram" : histogram.write(svg);
    std::optional<std::string> chart_problem = chart.write(result_tornado_svg(analysis, r, case_reference));
    const SignalsHeld held;
    if (auto output_problem = write_standard_output(text)) return not_written("standard output", *output_problem);
    if (!problem && !chart_problem) problem = histogram.move_into_place(held);
    if (!problem && !chart_problem) chart_problem = chart.move_into_place(held);
    if (problem) return not_written(file_named("--svg", path), *problem);
    return chart_problem ? not_written(file_named("--svg", chart_path), *chart_problem) : 0;
}

// Written after the output, as the screens write theirs once the result is
// on the screen; a lost entry is reported as a failed write.
int recorded(int shown, CalcRecord& record, const Analysis& analysis) {
    if (const auto failure = record.write(analysis)) {
        std::fprintf(stderr, "korvanex calc: %s\n", failure->c_str());
        return exit_calc_not_written;
    }
    return shown;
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
    if (options.svg) {
        if (!ready.uncertain()) return refuse(file_named("--svg", *options.svg) + ": a histogram needs an uncertain input");
        for (const std::string& path : {*options.svg, tornado_path(*options.svg)})
            if (auto problem = picture_path_problem(path)) return refuse(file_named("--svg", path) + ": " + *problem);
    }
    if (auto problem = memory_problem(ready, "--trials")) return refuse(*problem);
    std::optional<CalcRecord> record;
    if (options.record) {
        try {
            record.emplace(*options.record, case_reference_of(options));
        } catch (const RecordFileUnusable& unusable) {
            return refuse(unusable.what());
        }
    }
    auto point = point_of(ready);
    if (auto* failure = std::get_if<PointFailure>(&point)) {
        if (record) record->remove_if_created_empty();
        return fail(failure->message);
    }
    Pool pool(thread_count(options));
    const Analysis analysis = analysed(ready, std::get<formulas::Worked>(std::move(point)), pool);
    const std::string text = options.json ? analysis_json(analysis).dump() + "\n" : calc_worksheet(analysis);
    const int shown = options.svg ? show_with_pictures(text, analysis, options) : show(text);
    return record ? recorded(shown, *record, analysis) : shown;
}

struct LineAnswer {
    Json json;
    int status;
};

LineAnswer answer_of(const std::string& line, std::size_t number, const Options& options, Pool& pool) {
    const auto refused = [number](std::string_view problem, int status) {
        return LineAnswer{line_error_json(number, std::string(problem)), status};
    };
    try {
        auto request = request_of_line(line, request_of(options));
        if (auto* problem = std::get_if<std::string>(&request)) return refused(*problem, exit_calc_bad_argument);
        auto prepared = prepare(std::get<Request>(request));
        if (auto* problem = std::get_if<std::string>(&prepared)) return refused(*problem, exit_calc_bad_argument);
        const Prepared& ready = std::get<Prepared>(prepared);
        if (auto problem = memory_problem(ready, "'trials'")) return refused(*problem, exit_calc_bad_argument);
        auto point = point_of(ready);
        if (auto* failure = std::get_if<PointFailure>(&point)) return refused(failure->message, exit_calc_failed);
        return {analysis_json(analysed(ready, std::get<formulas::Worked>(std::move(point)), pool)), 0};
    } catch (const std::bad_alloc&) {
        return refused(not_enough_memory, exit_calc_out_of_memory);
    }
}

// Closed at the end of the batch, unless it is standard input.
struct BatchInput {
    int descriptor = STDIN_FILENO;
    ~BatchInput() {
        if (descriptor != STDIN_FILENO) close(descriptor);
    }
};

// Each line's answer goes out whole as soon as it is worked out; the batch
// ends with the gravest of its lines' statuses, or at the first failed write.
int batch(const Options& options) {
    const std::string& name = *options.batch;
    BatchInput input;
    if (name != "-") {
        input.descriptor = open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (input.descriptor < 0) {
            input.descriptor = STDIN_FILENO;
            return refuse(file_named("--batch", name) + ": cannot read the file");
        }
    }
    struct stat status{};
    if (fstat(input.descriptor, &status) == 0 && S_ISDIR(status.st_mode))
        return refuse(file_named("--batch", name) + ": it is a folder");
    InputLines lines(input.descriptor);
    Pool pool(thread_count(options));
    int ended = 0;
    std::string line;
    for (std::size_t number = 1; lines.next(line); ++number) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        const LineAnswer answer = answer_of(line, number, options, pool);
        ended = std::max(ended, answer.status);
        if (const int shown = show(answer.json.dump() + "\n"); shown != 0) return shown;
    }
    if (lines.error()) return not_written(file_named("--batch", name), *lines.error());
    return ended;
}

int calc(std::span<const std::string_view> arguments) {
    auto read = read_options(arguments);
    if (auto* problem = std::get_if<std::string>(&read)) return refuse(*problem);
    const Options& options = std::get<Options>(read);
    if (auto problem = combination_problem(options)) return refuse(*problem);
    if (options.list) {
        if (!options.arguments.empty()) return refuse("--list takes no calculation");
        return show(options.json ? calculations_json().dump() + "\n" : calculation_list());
    }
    if (options.batch) {
        if (!options.arguments.empty()) return refuse("--batch takes its calculations from the file");
        return batch(options);
    }
    if (options.arguments.empty()) {
        if (options.help) return show(std::string(usage) + std::string(values_help) + std::string(values_help_tail));
        return refuse("a calculation is needed (korvanex calc --list names them)");
    }
    if (options.help) {
        const auto* command = formulas::command_calculation(options.arguments.front());
        if (command == nullptr) return refuse(unknown_calculation(options.arguments.front()));
        return show(calculation_help(*command) + "\n" + std::string(values_help) + std::string(values_help_tail));
    }
    return one_calculation(options);
}

}  // namespace

std::string_view calc_usage_text() { return usage; }

int run_calc_command(std::span<const std::string_view> arguments) {
    take_standard_descriptors();
    end_on_signals();
    try {
        return calc(arguments);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "korvanex calc: %.*s\n", static_cast<int>(not_enough_memory.size()), not_enough_memory.data());
        return exit_calc_out_of_memory;
    }
}

}  // namespace korvanex
