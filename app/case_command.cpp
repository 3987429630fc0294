/*
 * Works out one case file from the command line and gives the exit status. Control passes from
 * run_case_command through read_options to run_case, which has request_of read the file and lay
 * the options over it, then checks the case and the picture places, opens the record, computes,
 * shows the output and last of all writes the record entry. Most stages hand on either their
 * product or a reason for refusal in a variant, and the first refusal ends the run. The order
 * matters: bad input, a bad folder and an unusable record are refused before the analysis is paid
 * for.
 */
#include "app/case_command.h"

#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/calc_command.h"
#include "app/calc_process.h"
#include "app/calc_record.h"
#include "app/calc_run.h"
#include "app/calc_worksheet.h"
#include "console/safe_text.h"
#include "uncertainty/request/case_file.h"
#include "uncertainty/reports/conclusion.h"
#include "uncertainty/reports/histogram_svg.h"
#include "uncertainty/reports/tornado_svg.h"
#include "uncertainty/reports/report_json.h"

namespace korvanex {

namespace {

using namespace uncertainty;

constexpr std::string_view usage =
    "Usage: korvanex case FILE [--json] [--trials N|auto] [--digits N] [--seed N]\n"
    "                     [--coverage P] [--threads N] [--svg FOLDER] [--record FILE]\n";

constexpr std::string_view help_text =
    "A case: several calculations that share measurements, with their\n"
    "correlations, read from FILE (one JSON object; - is standard input) and\n"
    "worked out as one. The settings given here stand over the file's.\n"
    "  --json          one JSON object instead of the worksheet\n"
    "  --trials N      Monte Carlo trials, 1 to 1000000000, or auto: batches until\n"
    "                  the figures are stable, at most 1000000000\n"
    "  --digits N      significant digits of u held meaningful, 1 or 2\n"
    "  --seed N        the seed of the draws, 0 to 18446744073709551615\n"
    "  --coverage P    the coverage probability, between 0 and 1\n"
    "  --threads N     threads for Monte Carlo (default and most: the processors\n"
    "                  this process may run on)\n"
    "  --svg FOLDER    a histogram for each result, FOLDER/STEP.RESULT.svg, and\n"
    "                  its one-at-a-time chart, FOLDER/STEP.RESULT.tornado.svg\n"
    "  --record FILE   append the case with its uncertainty to the case record\n"
    "                  FILE, as `korvanex --record` keeps it\n"
    "Exit status: 0 worked out, 1 a step fails at its nominal values as a screen\n"
    "would, 2 a bad case or command line, 3 standard output, a picture, the record\n"
    "or the file could not be written or read, 4 not enough memory; 130 Ctrl-C\n"
    "(SIGINT), 129 SIGHUP, 131 SIGQUIT, 143 SIGTERM.\n";

// A case file is read whole: one this long is no case (the worksheet's
// limit too).
constexpr std::size_t most_file_bytes = std::size_t{2} << 20;

const CommandOutput out("korvanex case");

// An empty optional means the option was not given, so the file's own setting stands. adaptive has
// no such state of its own: request_of looks at it only when trials is set. An empty file means
// that none was named.
struct Options {
    std::string file;
    bool json = false;
    bool help = false;
    std::optional<std::uint64_t> trials;
    bool adaptive = false;
    std::optional<int> digits;
    std::optional<std::uint64_t> seed;
    std::optional<double> coverage;
    unsigned threads = 0;
    std::optional<std::string> svg;
    std::optional<std::string> record;
};

// Gives the options, or the one line that refuses them. sort_arguments must come first, since it
// fills the option objects and the list of files that the reader then works from.
std::variant<Options, std::string> read_options(std::span<const std::string_view> arguments) {
    Options options;
    FlagOption json{"--json", {}};
    FlagOption help{"--help,-h", {}};
    ValueOption trials{"--trials", "a whole number or auto", {}};
    ValueOption digits{"--digits", "a whole number", {}};
    ValueOption seed{"--seed", "a whole number", {}};
    ValueOption coverage{"--coverage", "a number", {}};
    ValueOption threads{"--threads", "a whole number", {}};
    ValueOption svg{"--svg", "a folder", {}};
    ValueOption record{"--record", "a file name", {}};
    std::vector<std::string> files;
    if (auto problem = sort_arguments(arguments, {&json, &help},
                                      {&trials, &digits, &seed, &coverage, &threads, &svg, &record}, files))
        return *problem;
    OptionReader read;
    read.flag("--json", json, options.json);
    read.flag("--help", help, options.help);
    // Only what is given stands over the file's settings.
    const auto given = [](const ValueOption& option, auto value) {
        // The variables below hold 0 both when nothing was given and when 0 was, so the choice
        // rests on the option's text: --seed 0 gives an optional that holds 0, no --seed gives an
        // empty one.
        return option.given.empty() ? std::nullopt : std::optional(value);
    };
    std::uint64_t trials_read = 0;
    int digits_read = 0;
    std::uint64_t seed_read = 0;
    double coverage_read = 0;
    read.trials(trials, options.adaptive, trials_read);
    read.digits(digits, digits_read);
    read.whole_number(seed, seed_range, seed_read);
    read.coverage(coverage, coverage_read);
    read.whole_number(threads, thread_range, options.threads);
    options.trials = given(trials, trials_read);
    options.digits = given(digits, digits_read);
    options.seed = given(seed, seed_read);
    options.coverage = given(coverage, coverage_read);
    options.svg = read.text(svg);
    options.record = read.text(record);
    // Asked once, after the last read, so that no value from a failed read leaves this function. A
    // bad value is therefore reported ahead of a surplus file.
    if (read.problem) return *read.problem;
    if (files.size() > 1) return "one case file at a time, not " + quoted_excerpt(files[1], '\'') + " too";
    // A missing file is not refused here, because --help is good without one; run_case refuses it
    // after it has dealt with help.
    if (!files.empty()) options.file = files.front();
    return options;
}

// The file's bytes, or why they cannot be had; a read cut by a signal is no
// end of the file.
std::variant<std::string, std::string> file_bytes(const std::string& name) {
    using Bytes = std::variant<std::string, std::string>;
    // A file that is really called - can still be read as ./-, since only the bare name stands for
    // standard input.
    const int descriptor = name == "-" ? STDIN_FILENO : open(name.c_str(), O_RDONLY | O_CLOEXEC);
    // Both alternatives are std::string, so the index has to say which is meant: 0 for the bytes,
    // 1 for the reason. Converting from a plain string would not compile.
    if (descriptor < 0) return Bytes(std::in_place_index<1>, "cannot read the file");
    struct stat status{};
    // Opening a folder for reading succeeds, so it has to be told apart here. If fstat fails, the
    // descriptor counts as no folder and the reading goes ahead.
    const bool folder = fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode);
    InputLines lines(descriptor);
    std::string text;
    // Each line is put back with a newline, which counts towards the limit: 2097152 bytes of text
    // pass, one more is refused. The loop ends with the line that crosses the limit, so the rest
    // of a long input is not gathered.
    std::string line;
    while (!folder && text.size() <= most_file_bytes && lines.next(line)) text.append(line).append("\n");
    // Closed ahead of the checks, so that none of their early returns leaves the descriptor open.
    // Standard input was not opened here and is left alone.
    if (descriptor != STDIN_FILENO) close(descriptor);
    if (folder) return Bytes(std::in_place_index<1>, "it is a folder");
    if (lines.error()) return Bytes(std::in_place_index<1>, *lines.error());
    if (text.size() > most_file_bytes) return Bytes(std::in_place_index<1>, "more than 2 MB, which no case file is");
    return Bytes(std::in_place_index<0>, std::move(text));
}

// "first.speed".
std::string result_name(const Case& prepared, std::size_t result) {
    // result counts through the results of the whole chain, not within one step, and must be below
    // their number; link is the index of the step it belongs to.
    const Chain::Result& found = prepared.chain.results()[result];
    return prepared.steps[found.link].name + "." + std::string(found.step->name);
}

// The suffix is added as text because the name already has a dot: replace_extension would turn
// first.speed into first.svg, and the results of one step would share a file.
std::string picture_path(const std::string& folder, const Case& prepared, std::size_t result) {
    return (std::filesystem::path(folder) / (result_name(prepared, result) + ".svg")).string();
}

// Every picture's place, before any work.
std::optional<std::string> folder_problem(const Case& prepared, const std::string& folder) {
    if (!prepared.uncertain()) return "a histogram needs an uncertain value";
    std::error_code error;
    // With an error_code the test does not throw when the path cannot be looked up; it gives
    // false, and the answer is the same as for a plain file.
    if (!std::filesystem::is_directory(folder, error)) return std::string("not a folder");
    for (std::size_t r = 0; r < prepared.chain.results().size(); ++r) {
        const std::string histogram = picture_path(folder, prepared, r);
        for (const std::string& path : {histogram, tornado_path(histogram)})
            if (auto problem = picture_path_problem(path))
                return korvanex::quoted(std::filesystem::path(path).filename().string(), '\'') + ": " + *problem;
    }
    return std::nullopt;
}

// Gives two pictures for each result, the histogram and then its tornado chart. The paths come
// from picture_path and tornado_path, as in folder_problem; if the two functions built them
// differently, the places tested would not be the places written.
std::vector<Picture> pictures_of(const Analysis& analysis, const std::string& folder) {
    const Case& prepared = analysis.prepared;
    std::vector<Picture> pictures;
    for (std::size_t r = 0; r < prepared.chain.results().size(); ++r) {
        const std::string name = result_name(prepared, r);
        const std::string path = picture_path(folder, prepared, r);
        pictures.push_back({path, result_histogram_svg(analysis, r, name, prepared.reference), file_named("--svg", path)});
        pictures.push_back({tornado_path(path),
                            result_tornado_svg(analysis, r, name, ValueNames::case_values, prepared.reference),
                            file_named("--svg", tornado_path(path))});
    }
    return pictures;
}

// The file's case with the options' settings over its own.
std::variant<Request, std::string> request_of(const Options& options) {
    auto bytes = file_bytes(options.file);
    // The index is tested because get_if by type cannot tell two strings apart. substr(1) drops
    // the first character of file_named's text, which must not be empty, or substr throws.
    if (bytes.index() == 1) return file_named("", options.file).substr(1) + ": " + std::get<1>(bytes);
    auto json = read_json(std::get<0>(bytes));
    if (auto* problem = std::get_if<std::string>(&json)) return file_named("", options.file).substr(1) + ": " + *problem;
    auto request = case_request_of(std::get<Json>(json), Request{});
    if (auto* refusal = std::get_if<Refusal>(&request)) return case_message(*refusal);
    Request& given = std::get<Request>(request);
    // The two settings are replaced together: if the file asks for adaptive trials and the command
    // line gives --trials 5000, copying the number alone would leave the file's adaptive mode on.
    if (options.trials) {
        given.trials = *options.trials;
        given.adaptive = options.adaptive;
    }
    if (options.digits) given.digits = *options.digits;
    if (options.seed) given.seed = *options.seed;
    if (options.coverage) given.coverage = *options.coverage;
    // given is a reference into request, so without the move the whole request would be copied
    // into the result.
    return std::move(given);
}

int run_case(const Options& options) {
    // Comes before the test for a file, so that --help works alone; a bad option beside it has
    // already been refused.
    if (options.help) return out.show(std::string(usage) + std::string(help_text));
    if (options.file.empty()) return out.refuse("a case file is needed (- for standard input)");
    auto request = request_of(options);
    if (auto* problem = std::get_if<std::string>(&request)) return out.refuse(*problem);
    auto checked = prepare(std::get<Request>(request));
    if (auto* refusal = std::get_if<Refusal>(&checked)) return out.refuse(case_message(*refusal));
    // Stands before ready_for_methods, which is handed the case as an rvalue: checked is not to be
    // read after that call.
    if (options.svg)
        if (auto problem = folder_problem(std::get<Case>(checked), *options.svg))
            return out.refuse(file_named("--svg", *options.svg) + ": " + *problem);
    auto ready = ready_for_methods(std::get<Case>(std::move(checked)), process_memory("--trials"));
    if (auto* refusal = std::get_if<Refusal>(&ready)) return out.refuse(case_message(*refusal));
    // A step that fails at its nominal values is not a bad case, so it goes through fail and not
    // refuse; the help text gives them the statuses 1 and 2.
    if (auto* failure = std::get_if<StepFailure>(&ready)) return out.fail(case_message(*failure));
    std::optional<CalcRecord> record;
    // Opened before the analysis, so that a file that cannot be used is refused without the wait
    // for a result.
    if (options.record) {
        try {
            record.emplace(*options.record, std::get<Ready>(ready).prepared.reference);
        } catch (const RecordFileUnusable& unusable) {
            return out.refuse(unusable.what());
        }
    }
    Pool pool(options.threads);
    const Analysis analysis = analysed(std::get<Ready>(ready), pool);
    // The warning goes out ahead of the result and leaves the exit status as it is.
    if (auto warning = stability_warning(analysis, true)) out.say("warning: " + *warning);
    const std::string text = options.json ? case_json(analysis).dump() + "\n" : case_worksheet(analysis);
    const int shown = options.svg ? out.show(text, pictures_of(analysis, *options.svg)) : out.show(text);
    // shown is kept until here and not acted on, so the entry is written even when the output
    // failed.
    if (!record) return shown;
    // After the output, as the screens write theirs once the result is shown.
    if (const auto failure = record->write(analysis, EntryOf::whole_case)) {
        // A lost entry decides the status, whatever shown holds.
        out.say(*failure);
        return exit_calc_not_written;
    }
    return shown;
}

}  // namespace

int run_case_command(std::span<const std::string_view> arguments) {
    // main comes here before its own set-up of the descriptors, so the command sees to them
    // itself, before any file is opened.
    take_standard_descriptors();
    end_on_signals();
    try {
        auto read = read_options(arguments);
        if (auto* problem = std::get_if<std::string>(&read)) return out.refuse(*problem);
        return run_case(std::get<Options>(read));
    } catch (const std::bad_alloc&) {
        // An allocation failure thrown while the options are read or the case is run ends here,
        // with a status of its own.
        out.say(not_enough_memory);
        return exit_calc_out_of_memory;
    }
}

}  // namespace korvanex
