/*
 * Works out one calculation with uncertain inputs, or a batch read line by line, and turns the
 * outcome into output and an exit status. run_calc_command() readies descriptors and signals, then
 * calc() reads the arguments into Options, refuses combinations that make no sense and picks the
 * listing, the batch, the help or a single calculation. calculate() and batch() each own one Pool
 * for their whole run and take requests through ready_for_methods() and analysed(). A single
 * calculation ends at its first problem, while a batch answers a bad line and goes on, keeping the
 * highest status.
 */
#include "app/calc_command.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/calc_process.h"
#include "app/calc_record.h"
#include "app/calc_run.h"
#include "app/calc_worksheet.h"
#include "console/safe_text.h"
#include "uncertainty/reports/conclusion.h"
#include "uncertainty/reports/histogram_svg.h"
#include "uncertainty/reports/tornado_svg.h"
#include "uncertainty/methods/parallel.h"
#include "uncertainty/reports/report_json.h"
#include "uncertainty/request/request_line.h"
#include "uncertainty/request/settings.h"

namespace korvanex {

namespace {

using namespace uncertainty;

// calc_usage_text() gives out this text alone and the full help puts it first, so an option added
// to read_options() has to be described here and in values_help.
constexpr std::string_view usage =
    "Usage: korvanex calc CALCULATION NAME=VALUE... [--json] [--trials N|auto] [--digits N]\n"
    "                     [--seed N] [--coverage P] [--threads N] [--svg FILE]\n"
    "                     [--record FILE [--case TEXT]]\n"
    "       korvanex calc --list [--json]\n"
    "       korvanex calc CALCULATION --help\n"
    "       korvanex calc --batch FILE\n";

// Both help texts in calc() end with this. The numbers 1 to 4 repeat the exit_calc_ constants and
// the last four come from signal_status(), as 128 + 2 = 130 for SIGINT, so a change there has to
// be made here by hand.
constexpr std::string_view values_help_tail =
    "Exit status: 0 worked out, 1 the calculation fails at its nominal values as a\n"
    "screen would, 2 a bad request (any bad line of a batch), 3 standard output, the\n"
    "--svg picture or the batch could not be written or read, 4 not enough memory;\n"
    "130 Ctrl-C (SIGINT), 129 SIGHUP, 131 SIGQUIT, 143 SIGTERM.\n";

// The defaults and limits stand here as plain words, while Options and the readers take theirs
// from constants such as default_trials and seed_range. Nothing ties the two together, so they
// have to be changed as a pair.
constexpr std::string_view values_help =
    "A VALUE is a number as a screen reads it (100, .7, 1E3), optionally with a\n"
    "unit (30.48m, 72kmh; ft m, mph kmh fps mps, lb kg), a range LOW..HIGH, or\n"
    "normal(MEAN,SD), uniform(LOW,HIGH) or triangular(LOW,MODE,HIGH).\n"
    "  --json        one JSON object instead of the worksheet\n"
    "  --trials N    Monte Carlo trials, 1 to 1000000000 (default 1000000), or auto:\n"
    "                batches until the figures are stable, at most 1000000000\n"
    "  --digits N    significant digits of u held meaningful, 1 or 2 (default 2)\n"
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

// Each field starts at the value that holds when its option is absent. The file names and the case
// reference are optional rather than empty strings, so that an option given with an empty text can
// be told from one not given: combination_problem() refuses the first for --svg.
struct Options {
    bool list = false;
    bool json = false;
    bool help = false;
    std::uint64_t trials = default_trials;
    // Read together with trials from the single option --trials, which takes either a number or
    // auto.
    bool adaptive = false;
    int digits = default_digits;
    std::uint64_t seed = default_seed;
    double coverage = default_coverage;
    // Stays 0 when --threads is absent, and is passed to Pool as it is.
    unsigned threads = 0;
    std::optional<std::string> svg;
    std::optional<std::string> batch;
    std::optional<std::string> record;
    std::optional<std::string> case_reference;
    // What is left once the options are taken out: the calculation's name first, then its
    // NAME=VALUE texts. It has to be empty for --list and --batch.
    std::vector<std::string> arguments;
};

const CommandOutput out("korvanex calc");

// Works in two steps: sort_arguments() shares the raw arguments out among the options, then
// OptionReader turns their texts into values in Options. The string alternative of the result is
// the problem to report, and no options come with it.
std::variant<Options, std::string> read_options(std::span<const std::string_view> arguments) {
    Options options;
    FlagOption list{"--list", {}};
    FlagOption json{"--json", {}};
    FlagOption help{"--help,-h", {}};
    ValueOption trials{"--trials", "a whole number or auto", {}};
    ValueOption digits{"--digits", "a whole number", {}};
    ValueOption seed{"--seed", "a whole number", {}};
    ValueOption coverage{"--coverage", "a number", {}};
    ValueOption threads{"--threads", "a whole number", {}};
    ValueOption svg{"--svg", "a file name", {}};
    ValueOption batch{"--batch", "a file name", {}};
    ValueOption record{"--record", "a file name", {}};
    ValueOption case_reference{"--case", "a text", {}};
    // A new option needs three places: a variable above, an entry in one of these lists and a read
    // below.
    if (auto problem = sort_arguments(arguments, {&list, &json, &help},
                                      {&trials, &digits, &seed, &coverage, &threads, &svg, &batch, &record, &case_reference},
                                      options.arguments))
        return *problem;
    OptionReader read;
    read.flag("--list", list, options.list);
    read.flag("--json", json, options.json);
    read.flag("--help", help, options.help);
    read.trials(trials, options.adaptive, options.trials);
    read.digits(digits, options.digits);
    read.whole_number(seed, seed_range, options.seed);
    read.coverage(coverage, options.coverage);
    read.whole_number(threads, thread_range, options.threads);
    options.svg = read.text(svg);
    options.batch = read.text(batch);
    options.record = read.text(record);
    options.case_reference = read.text(case_reference);
    // The reader keeps a problem instead of returning it from each call, so it has to be looked at
    // after the last read and before the options are used.
    if (read.problem) return *read.problem;
    return options;
}

// The combinations of options that make no sense, once each is read.
std::optional<std::string> combination_problem(const Options& options) {
    if (options.svg && options.svg->empty()) return "--svg needs a file name";
    if (options.svg && options.batch) return "--svg is not for --batch: a batch draws no picture";
    if (options.record && options.batch) return "--record is not for --batch: record each calculation on its own";
    // This also covers --case with --batch: --svg and --record have been refused for a batch
    // above, so neither can be there to take the text.
    if (options.case_reference && !options.record && !options.svg)
        return "--case needs --record or --svg, or its text goes nowhere";
    if (options.case_reference) {
        // The rule of both editions; a text it refuses is never cut down here.
        if (const auto problem = check_case_reference(*options.case_reference).problem) return "--case " + *problem;
    }
    return std::nullopt;
}

// The settings of the options, for what a request leaves out.
RunSettings settings_of(const Options& options) {
    // A single calculation takes these as its settings outright; a batch line gets them as the
    // defaults behind whatever the line sets itself.
    RunSettings settings;
    settings.trials = options.trials;
    settings.adaptive = options.adaptive;
    settings.digits = options.digits;
    settings.seed = options.seed;
    settings.coverage = options.coverage;
    return settings;
}

// The first result's that has a histogram, and beside it its one-at-a-time
// chart: the others are read off them.
std::vector<Picture> pictures_of(const Analysis& analysis, const Options& options) {
    // Needs --svg to have been given; calculate() calls this only then.
    const std::string& path = *options.svg;
    const std::string case_reference = options.case_reference.value_or("");
    const auto results = analysis.prepared.chain.results();
    // The index serves both the Monte Carlo results and the chain's results. With three results of
    // which only the last has statistics, r goes 0, 1, 2; the bound r + 1 < size also stops it at
    // the last one when none has any, so it never runs past the end.
    std::size_t r = 0;
    while (r + 1 < analysis.monte_carlo.size() && !analysis.monte_carlo[r].statistics) ++r;
    const std::string_view name = results[r].step->name;
    return {{path, result_histogram_svg(analysis, r, name, case_reference), file_named("--svg", path)},
            {tornado_path(path), result_tornado_svg(analysis, r, name, ValueNames::calculation, case_reference),
             file_named("--svg", tornado_path(path))}};
}

// Written after the output, as the screens write theirs once the result is
// on the screen; a lost entry is reported as a failed write.
int recorded(int shown, CalcRecord& record, const Analysis& analysis) {
    // The output has gone out by now, so a failure here changes only the status: it becomes 3
    // whatever the output gave, and otherwise the output's own status is passed on.
    if (const auto failure = record.write(analysis, EntryOf::calculation)) {
        out.say(*failure);
        return exit_calc_not_written;
    }
    return shown;
}

// Goes from cheap checks to costly work: the inputs, the picture paths, the memory and the record
// file can each refuse the request before analysed() spends time on the trials. A new check that
// can refuse belongs above the Pool.
int calculate(const Options& options) {
    std::vector<std::pair<std::string, std::string>> inputs;
    for (std::size_t i = 1; i < options.arguments.size(); ++i) {
        const std::string& argument = options.arguments[i];
        // The first equals sign splits the argument, so a=b=c gives the name a and the value b=c.
        // An empty name, as in =5, is refused here, but an empty value, as in a=, goes on to
        // prepare().
        const std::size_t equals = argument.find('=');
        if (equals == std::string::npos || equals == 0) return out.refuse(quoted_excerpt(argument, '\'') + " is not NAME=VALUE");
        inputs.emplace_back(argument.substr(0, equals), argument.substr(equals + 1));
    }
    Request request = one_calculation(options.arguments.front(), std::move(inputs));
    // Assigns only the RunSettings part of the request; the calculation and inputs set by
    // one_calculation() stay as they are.
    static_cast<RunSettings&>(request) = settings_of(options);
    auto checked = prepare(request);
    if (auto* refusal = std::get_if<Refusal>(&checked)) return out.refuse(calc_message(*refusal));
    // These checks need the prepared Case, which is why preparing and ready_for_methods() are
    // separate steps here, while answer_of() hands over its request in one.
    if (options.svg) {
        if (!std::get<Case>(checked).uncertain())
            return out.refuse(file_named("--svg", *options.svg) + ": a histogram needs an uncertain input");
        // Both files are checked, since --svg writes a second picture beside the one named.
        for (const std::string& path : {*options.svg, tornado_path(*options.svg)})
            if (auto problem = picture_path_problem(path)) return out.refuse(file_named("--svg", path) + ": " + *problem);
    }
    auto ready = ready_for_methods(std::get<Case>(std::move(checked)), process_memory("--trials"));
    if (auto* refusal = std::get_if<Refusal>(&ready)) return out.refuse(calc_message(*refusal));
    if (auto* failure = std::get_if<StepFailure>(&ready)) return out.fail(failure->message);
    // Built before the trials, so that an unusable record file is refused at once rather than
    // after a long run; the entry itself is written last.
    std::optional<CalcRecord> record;
    if (options.record) {
        try {
            record.emplace(*options.record, options.case_reference.value_or(""));
        } catch (const RecordFileUnusable& unusable) {
            return out.refuse(unusable.what());
        }
    }
    Pool pool(options.threads);
    const Analysis analysis = analysed(std::get<Ready>(ready), pool);
    if (auto warning = stability_warning(analysis, false)) out.say("warning: " + *warning);
    const std::string text = options.json ? analysis_json(analysis).dump() + "\n" : calc_worksheet(analysis);
    // The pictures are drawn in full before show() is entered, as they are its argument, so no
    // output has gone out while they are still being made.
    const int shown = options.svg ? out.show(text, pictures_of(analysis, options)) : out.show(text);
    return record ? recorded(shown, *record, analysis) : shown;
}

// The status is not part of the line printed; batch() folds it into the exit status of the whole
// run.
struct LineAnswer {
    Json json;
    int status;
};

// A line of one calculation is answered as `korvanex calc --json` answers
// it, a case as `korvanex case --json` does.
LineAnswer answer_of(const std::string& line, std::size_t number, const Options& options, Pool& pool) {
    // Gives every failure of a line the same shape, an error object carrying the line's number, so
    // that a reader can match it to the input.
    const auto refused = [number](std::string_view problem, int status) {
        return LineAnswer{line_error_json(number, std::string(problem)), status};
    };
    try {
        auto request = request_of_line(line, settings_of(options));
        if (auto* problem = std::get_if<std::string>(&request)) return refused(*problem, exit_calc_bad_argument);
        const Request& given = std::get<Request>(request);
        // Decides both the wording of the messages and the shape of the JSON, so each exit below
        // has to ask it.
        const bool whole_case = given.given == Given::whole_case;
        auto ready = ready_for_methods(given, process_memory("'trials'"));
        if (auto* refusal = std::get_if<Refusal>(&ready))
            return refused(whole_case ? case_message(*refusal) : calc_message(*refusal), exit_calc_bad_argument);
        if (auto* failure = std::get_if<StepFailure>(&ready))
            return refused(whole_case ? case_message(*failure) : failure->message, exit_calc_failed);
        const Analysis analysis = analysed(std::get<Ready>(ready), pool);
        if (auto warning = stability_warning(analysis, whole_case))
            out.say("warning: line " + std::to_string(number) + ": " + *warning);
        return {whole_case ? case_json(analysis) : analysis_json(analysis), 0};
    } catch (const std::bad_alloc&) {
        // Running out of memory costs only this line: what the calculation held has been released
        // on the way here, and the batch goes on. If even this answer cannot be allocated, the
        // exception leaves the batch and run_calc_command() ends with status 4.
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
            // Puts back the value the destructor leaves alone, or it would call close() on a
            // negative number.
            input.descriptor = STDIN_FILENO;
            return out.refuse(file_named("--batch", name) + ": cannot read the file");
        }
    }
    struct stat status{};
    // Opening a folder for reading succeeds and only the first read fails, so it is asked for here
    // to give a clear message. Standard input is checked too, as it may be redirected from a
    // folder.
    if (fstat(input.descriptor, &status) == 0 && S_ISDIR(status.st_mode))
        return out.refuse(file_named("--batch", name) + ": it is a folder");
    InputLines lines(input.descriptor);
    Pool pool(options.threads);
    int ended = 0;
    std::string line;
    for (std::size_t number = 1; lines.next(line); ++number) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        const LineAnswer answer = answer_of(line, number, options, pool);
        // Higher numbers count as graver: lines ending 0, 2 and 1 make the batch end with 2.
        ended = std::max(ended, answer.status);
        if (const int shown = out.show(answer.json.dump() + "\n"); shown != 0) return shown;
    }
    // next() returns false both at the end of the input and at a failed read, so the two are told
    // apart here. A failed read takes the place of the status gathered so far, though the answers
    // already written stand.
    if (lines.error()) return out.not_written(file_named("--batch", name), *lines.error());
    return ended;
}

// The order of the branches decides between options given together: --list comes before --batch,
// and --batch before --help.
int calc(std::span<const std::string_view> arguments) {
    auto read = read_options(arguments);
    if (auto* problem = std::get_if<std::string>(&read)) return out.refuse(*problem);
    const Options& options = std::get<Options>(read);
    if (auto problem = combination_problem(options)) return out.refuse(*problem);
    if (options.list) {
        if (!options.arguments.empty()) return out.refuse("--list takes no calculation");
        return out.show(options.json ? calculations_json().dump() + "\n" : calculation_list());
    }
    if (options.batch) {
        if (!options.arguments.empty()) return out.refuse("--batch takes its calculations from the file");
        return batch(options);
    }
    if (options.arguments.empty()) {
        // Without a calculation the help is the general one; with one, that calculation's own help
        // takes the place of the usage text.
        if (options.help) return out.show(std::string(usage) + std::string(values_help) + std::string(values_help_tail));
        return out.refuse("a calculation is needed (korvanex calc --list names them)");
    }
    if (options.help) {
        const auto* command = formulas::command_calculation(options.arguments.front());
        if (command == nullptr) return out.refuse(unknown_calculation(options.arguments.front()));
        return out.show(calculation_help(*command) + "\n" + std::string(values_help) + std::string(values_help_tail));
    }
    return calculate(options);
}

}  // namespace

std::string_view calc_usage_text() { return usage; }

int run_calc_command(std::span<const std::string_view> arguments) {
    // Has to come before anything is opened, or a file could take the number of a closed standard
    // descriptor. The signals follow before any work, so that every temporary file is made with
    // the handler in place.
    take_standard_descriptors();
    end_on_signals();
    try {
        return calc(arguments);
    } catch (const std::bad_alloc&) {
        out.say(not_enough_memory);
        return exit_calc_out_of_memory;
    }
}

}  // namespace korvanex
