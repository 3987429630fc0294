#include "app/case_command.h"

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/calc_command.h"
#include "app/calc_process.h"
#include "app/calc_worksheet.h"
#include "uncertainty/case_file.h"
#include "uncertainty/histogram_svg.h"
#include "uncertainty/parallel.h"
#include "uncertainty/report_json.h"
#include "uncertainty/request_line.h"

namespace korvanex {

namespace {

using namespace uncertainty;

constexpr std::string_view usage =
    "Usage: korvanex case FILE [--json] [--trials N] [--seed N] [--coverage P]\n"
    "                     [--threads N] [--svg FOLDER]\n";

constexpr std::string_view help =
    "A case: several calculations that share measurements, with their\n"
    "correlations, read from FILE (a JSON object; - is standard input) and worked\n"
    "out as one. The settings given here stand over the file's.\n"
    "  --json          one JSON object instead of the worksheet\n"
    "  --trials N      Monte Carlo trials (1 to 1000000000)\n"
    "  --seed N        the seed of the draws\n"
    "  --coverage P    the coverage probability, between 0 and 1\n"
    "  --threads N     threads for Monte Carlo (default and most: the processors\n"
    "                  this process may run on)\n"
    "  --svg FOLDER    a histogram for each result, FOLDER/STEP.RESULT.svg\n"
    "Exit status: 0 worked out, 1 a step fails at its nominal values as a screen\n"
    "would, 2 a bad case or command line, 3 standard output, a picture or the file\n"
    "could not be written or read, 4 not enough memory; 130 Ctrl-C (SIGINT), 129\n"
    "SIGHUP, 131 SIGQUIT, 143 SIGTERM.\n";

// A case file is read whole; one this long is no case.
constexpr std::size_t most_file_bytes = std::size_t{2} << 20;

int refuse(std::string_view problem) {
    std::fprintf(stderr, "korvanex case: %.*s\n", static_cast<int>(problem.size()), problem.data());
    return exit_calc_bad_argument;
}

int not_written(std::string_view what, std::string_view reason) {
    std::fprintf(stderr, "korvanex case: %.*s: %.*s\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(reason.size()), reason.data());
    return exit_calc_not_written;
}

struct Options {
    std::string file;
    bool json = false;
    bool help = false;
    std::optional<std::uint64_t> trials;
    std::optional<std::uint64_t> seed;
    std::optional<double> coverage;
    unsigned threads = 0;
    std::optional<std::string> svg;
};

std::variant<Options, std::string> read_options(std::span<const std::string_view> arguments) {
    Options options;
    CLI::App app("", "korvanex case");
    app.set_help_flag();
    app.add_flag("--json", options.json);
    app.add_flag("--help,-h", options.help);
    app.add_option("--trials", options.trials);
    app.add_option("--seed", options.seed);
    app.add_option("--coverage", options.coverage);
    app.add_option("--threads", options.threads)->check(CLI::PositiveNumber);
    app.add_option("--svg", options.svg);
    app.add_option("file", options.file);
    std::vector<std::string> words(arguments.rbegin(), arguments.rend());
    try {
        app.parse(words);
    } catch (const CLI::ParseError& error) {
        return std::string(error.what());
    }
    if (options.trials)
        if (auto problem = trials_problem(*options.trials)) return "--trials " + *problem;
    if (options.coverage)
        if (auto problem = coverage_problem(*options.coverage)) return "--coverage " + *problem;
    return options;
}

// The file's bytes, or why they cannot be had.
std::variant<std::string, std::string> file_bytes(const std::string& name) {
    const int descriptor = name == "-" ? STDIN_FILENO : open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return std::variant<std::string, std::string>(std::in_place_index<1>, "cannot read the file");
    struct stat status{};
    if (fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
        close(descriptor);
        return std::variant<std::string, std::string>(std::in_place_index<1>, "it is a folder");
    }
    InputLines lines(descriptor);
    std::string text;
    std::string line;
    while (lines.next(line) && text.size() <= most_file_bytes) text += line + "\n";
    if (descriptor != STDIN_FILENO) close(descriptor);
    if (lines.error()) return std::variant<std::string, std::string>(std::in_place_index<1>, *lines.error());
    if (text.size() > most_file_bytes)
        return std::variant<std::string, std::string>(std::in_place_index<1>, "more than 2 MB: no case file is so long");
    return std::variant<std::string, std::string>(std::in_place_index<0>, std::move(text));
}

// Monte Carlo keeps every trial's results: more than the process may take
// is refused before it starts.
std::optional<std::string> memory_problem(const Case& prepared) {
    if (!prepared.uncertain()) return std::nullopt;
    const std::uint64_t needed = MonteCarlo::bytes_needed(prepared.chain, prepared.trials);
    const std::optional<std::uint64_t> memory = memory_this_process_may_take();
    if (!memory || needed <= *memory) return std::nullopt;
    constexpr double gigabyte = 1 << 30;
    char text[160];
    std::snprintf(text, sizeof text, "--trials %llu: Monte Carlo needs about %.1f GB of memory, more than the %.1f GB this process may take",
                  static_cast<unsigned long long>(prepared.trials), static_cast<double>(needed) / gigabyte,
                  static_cast<double>(*memory) / gigabyte);
    return std::string(text);
}

std::string picture_name(const Case& prepared, std::size_t result) {
    const Chain::Result& found = prepared.chain.results()[result];
    return prepared.steps[found.link].name + "." + std::string(found.step->name);
}

std::optional<std::string> folder_problem(const Case& prepared, const std::string& folder) {
    if (!prepared.uncertain()) return "a histogram needs an uncertain value";
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) return std::string("not a folder");
    for (std::size_t r = 0; r < prepared.chain.results().size(); ++r) {
        const std::string path = folder + "/" + picture_name(prepared, r) + ".svg";
        if (auto problem = picture_path_problem(path)) return picture_name(prepared, r) + ".svg: " + *problem;
    }
    return std::nullopt;
}

// The output, then each picture, with no signal between them; a picture
// is moved into place only once the output is out whole.
int show(const std::string& text, const CaseAnalysis& analysis, const std::optional<std::string>& folder) {
    const SignalsHeld held;
    if (auto problem = write_standard_output(text)) return not_written("standard output", *problem);
    if (!folder) return 0;
    int status = 0;
    for (std::size_t r = 0; r < analysis.prepared.chain.results().size() && !held.signal_waiting(); ++r) {
        const std::string name = picture_name(analysis.prepared, r);
        const std::string path = *folder + "/" + name + ".svg";
        const std::string svg = result_histogram_svg(analysis, r, name);
        PictureFile picture(path);
        std::optional<std::string> problem =
            svg.empty() ? "not written: no trial had a result, so there is no histogram" : picture.write(svg);
        if (!problem) problem = picture.move_into_place(held);
        if (problem) status = not_written("--svg " + path, *problem);
    }
    return status;
}

int run_case(const Options& options) {
    if (options.help) return show(std::string(usage) + std::string(help), {}, std::nullopt);
    if (options.file.empty()) return refuse("a case file is needed (- for standard input)");
    auto bytes = file_bytes(options.file);
    if (bytes.index() == 1) return refuse(options.file + ": " + std::get<1>(bytes));
    const Json json = Json::parse(std::get<0>(bytes), nullptr, false);
    if (json.is_discarded()) return refuse(options.file + ": not a JSON object");
    auto request = case_request_of(json, CaseRequest{});
    if (auto* refusal = std::get_if<Refusal>(&request)) return refuse(case_message(*refusal));
    CaseRequest& given = std::get<CaseRequest>(request);
    if (options.trials) given.trials = *options.trials;
    if (options.seed) given.seed = *options.seed;
    if (options.coverage) given.coverage = *options.coverage;
    auto checked = prepare_case(given);
    if (auto* refusal = std::get_if<Refusal>(&checked)) return refuse(case_message(*refusal));
    const Case& prepared = std::get<Case>(checked);
    if (options.svg)
        if (auto problem = folder_problem(prepared, *options.svg)) return refuse("--svg " + *options.svg + ": " + *problem);
    if (auto problem = memory_problem(prepared)) return refuse(*problem);
    auto points = points_of(prepared);
    if (auto* failure = std::get_if<StepFailure>(&points)) {
        std::fprintf(stderr, "korvanex case: %s\n", case_message(prepared, *failure).c_str());
        return exit_calc_failed;
    }
    CaseAnalysis analysis = case_before_monte_carlo(prepared, std::get<std::vector<formulas::Worked>>(std::move(points)));
    if (prepared.uncertain()) {
        MonteCarlo monte_carlo = monte_carlo_of(prepared);
        const unsigned usable = usable_processors();
        Workers workers(options.threads > 0 ? std::min(options.threads, usable) : usable);
        run_monte_carlo(monte_carlo, workers, [](double) {});
        analysis.monte_carlo = monte_carlo.results(prepared.coverage, workers.parallel_for());
    }
    return show(options.json ? case_json(analysis).dump() + "\n" : case_worksheet(analysis), analysis, options.svg);
}

}  // namespace

int run_case_command(std::span<const std::string_view> arguments) {
    take_standard_descriptors();
    end_on_signals();
    try {
        auto read = read_options(arguments);
        if (auto* problem = std::get_if<std::string>(&read)) return refuse(*problem);
        return run_case(std::get<Options>(read));
    } catch (const std::bad_alloc&) {
        std::fputs("korvanex case: not enough memory for this case\n", stderr);
        return exit_calc_out_of_memory;
    }
}

}  // namespace korvanex
