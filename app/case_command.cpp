#include "app/case_command.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>
#include <unistd.h>

#include "app/calc_command.h"
#include "app/calc_process.h"
#include "app/calc_worksheet.h"
#include "uncertainty/case_file.h"
#include "uncertainty/histogram_svg.h"
#include "uncertainty/parallel.h"
#include "uncertainty/report_json.h"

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
    "  --threads N     threads for Monte Carlo (default: every core)\n"
    "  --svg FOLDER    a histogram for each result, FOLDER/STEP.RESULT.svg\n"
    "Exit status: 0 worked out, 1 a step fails at its nominal values as a screen\n"
    "would, 2 a bad case or command line, 130 stopped by Ctrl-C.\n";

int refuse(std::string_view problem) {
    std::fprintf(stderr, "korvanex case: %.*s\n", static_cast<int>(problem.size()), problem.data());
    return exit_calc_bad_argument;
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
    return options;
}

std::optional<std::string> file_text(const std::string& file) {
    if (file == "-") return std::string(std::istreambuf_iterator<char>(std::cin), {});
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// Each result's histogram, FOLDER/STEP.RESULT.svg; false when one cannot be written.
bool write_histograms(const CaseAnalysis& analysis, const std::filesystem::path& folder) {
    const Case& prepared = analysis.prepared;
    for (std::size_t r = 0; r < prepared.chain.results().size(); ++r) {
        const Chain::Result& result = prepared.chain.results()[r];
        const std::string name = prepared.steps[result.link].name + "." + std::string(result.step->name);
        const std::string svg = result_histogram_svg(analysis, r, name);
        if (svg.empty()) continue;
        std::ofstream out(folder / (name + ".svg"), std::ios::trunc);
        out << svg;
        out.close();
        if (out.fail()) return false;
    }
    return true;
}

}  // namespace

int run_case_command(std::span<const std::string_view> arguments) {
    take_standard_descriptors();
    end_on_signals();
    auto read = read_options(arguments);
    if (auto* problem = std::get_if<std::string>(&read)) return refuse(*problem);
    const Options& options = std::get<Options>(read);
    if (options.help) {
        print(std::string(usage) + std::string(help));
        return 0;
    }
    if (options.file.empty()) return refuse("a case file is needed (- for standard input)");
    const std::optional<std::string> text = file_text(options.file);
    if (!text) return refuse(options.file + ": cannot read the file");
    const Json json = Json::parse(*text, nullptr, false);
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
    if (options.svg) {
        std::error_code error;
        if (!std::filesystem::is_directory(*options.svg, error)) return refuse("--svg " + *options.svg + ": not a folder");
        if (!prepared.uncertain()) return refuse("--svg " + *options.svg + ": a histogram needs an uncertain value");
    }
    auto points = points_of(prepared);
    if (auto* failure = std::get_if<StepFailure>(&points)) {
        std::fprintf(stderr, "korvanex case: %s\n", case_message(prepared, *failure).c_str());
        return exit_calc_failed;
    }
    CaseAnalysis analysis =
        case_before_monte_carlo(prepared, std::get<std::vector<formulas::Worked>>(std::move(points)));
    if (prepared.uncertain()) {
        MonteCarlo monte_carlo = monte_carlo_of(prepared);
        Workers workers(options.threads > 0 ? std::min(options.threads, usable_processors()) : usable_processors());
        run_monte_carlo(monte_carlo, workers, [](double) {});
        analysis.monte_carlo = monte_carlo.results(prepared.coverage, workers.parallel_for());
    }
    if (options.svg && !write_histograms(analysis, *options.svg))
        return refuse("--svg " + *options.svg + ": cannot write the histograms");
    print(options.json ? case_json(analysis).dump() + "\n" : case_worksheet(analysis));
    return 0;
}

}  // namespace korvanex
