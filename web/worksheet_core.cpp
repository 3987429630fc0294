// The worksheet page's way into the calculations, as WebAssembly: the page
// reads its form and opens cases with it and works out the range and the
// GUM where they are quick; its workers work them out where they are not,
// and Monte Carlo, a few chunks at a time so that it can tell how far it has
// come. Each call answers with JSON text, which stays valid until
// the next call.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include <emscripten.h>

#include "console/safe_text.h"
#include "uncertainty/reports/case_form.h"
#include "uncertainty/reports/histogram_svg.h"
#include "uncertainty/reports/report_text.h"
#include "uncertainty/request/request_line.h"
#include "uncertainty/reports/tornado_svg.h"

namespace {

using namespace korvanex::uncertainty;

std::string answer;

const char* answered(const Json& json) {
    answer = json.dump();
    return answer.c_str();
}

// The worker's run: one request at a time.
struct Run {
    Analysis analysis;
    std::optional<MonteCarlo> monte_carlo;
};
std::optional<Run> run;

// The pictures name the case reference the page puts in their footers.
Json histograms(const Analysis& analysis) {
    Json svgs = Json::array();
    for (std::size_t r = 0; r < analysis.monte_carlo.size(); ++r)
        svgs.push_back(result_histogram_svg(analysis, r, analysis.prepared.chain.results()[r].step->name, ""));
    return svgs;
}

// The one-at-a-time chart of each result: a few evaluations, always at once.
Json charts(const Analysis& analysis) {
    Json svgs = Json::array();
    const auto results = analysis.prepared.chain.results();
    for (std::size_t r = 0; r < results.size(); ++r)
        svgs.push_back(result_tornado_svg(analysis, r, results[r].step->name, ValueNames::calculation, ""));
    return svgs;
}

Json shown(const Analysis& analysis) { return shown_json(analysis, 0, ValueNames::calculation); }

// A ready form's request, with its point: the form has checked it.
Ready ready(const char* line, int length) {
    const auto request = std::get<Request>(request_of_line(std::string_view(line, static_cast<std::size_t>(length)), Request{}));
    return std::get<Ready>(ready_for_methods(request, std::nullopt));
}

// The range method's evaluations of a box that the page waits for: well
// over what ordinary inputs need (energy-speed's nine uncertain inputs as
// measured at a scene take under 200), and ten milliseconds or so where
// they are not enough.
constexpr std::size_t page_evaluation_budget = 500;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* worksheet_catalogue() { return answered(form_catalogue()); }

EMSCRIPTEN_KEEPALIVE const char* worksheet_check(const char* form, int length) {
    return answered(checked_form(Json::parse(std::string_view(form, static_cast<std::size_t>(length)), nullptr, false)));
}

// The file's bytes as they are, so that what is no UTF-8 is refused as the
// batch refuses it.
EMSCRIPTEN_KEEPALIVE const char* worksheet_open(const char* file, int length) {
    return answered(opened_case(std::string_view(file, static_cast<std::size_t>(length))));
}

// The case-reference rule of both editions, for the field as it is typed
// and for an opened case: {"kept": what the rule keeps, "problem": why it
// left something out, or ""}.
EMSCRIPTEN_KEEPALIVE const char* worksheet_case_reference(const char* text, int length) {
    const korvanex::CaseReferenceCheck check =
        korvanex::check_case_reference(std::string_view(text, static_cast<std::size_t>(length)));
    return answered({{"kept", check.kept}, {"problem", check.problem.value_or("")}});
}

// A ready form's request: its range and GUM, {"shown", "charts"}, at once
// for the page where they take few evaluations, or {"later": true,
// "charts"} for a worker.
EMSCRIPTEN_KEEPALIVE const char* worksheet_methods_at_once(const char* line, int length) {
    const Ready form = ready(line, length);
    const Json drawn = charts(Analysis{form.prepared, form.points, {}, {}, {}});
    const std::optional<Analysis> analysis = analysis_before_monte_carlo_within(form, page_evaluation_budget);
    if (!analysis) return answered({{"later", true}, {"charts", drawn}});
    return answered({{"shown", shown(*analysis)}, {"charts", drawn}});
}

// The same for the worker, however long they take.
EMSCRIPTEN_KEEPALIVE const char* worksheet_methods(const char* line, int length) {
    const Analysis analysis = analysis_before_monte_carlo(ready(line, length));
    return answered({{"shown", shown(analysis)}, {"charts", charts(analysis)}});
}

// The worker's start of a run of the same request.
EMSCRIPTEN_KEEPALIVE void worksheet_start(const char* line, int length) {
    run.reset();
    run.emplace(Run{analysis_before_monte_carlo(ready(line, length)), {}});
}

// Then Monte Carlo's trials, kept for the run: the number of its chunks.
EMSCRIPTEN_KEEPALIVE int worksheet_chunks() {
    run->monte_carlo.emplace(monte_carlo_of(run->analysis.prepared));
    return static_cast<int>(run->monte_carlo->chunk_count());
}

EMSCRIPTEN_KEEPALIVE void worksheet_run(int first, int last) {
    run->monte_carlo->run_chunks(static_cast<std::size_t>(first), static_cast<std::size_t>(last));
}

// Once every chunk has run: {"result": the text `korvanex calc --json`
// prints, "shown", "histograms" and "charts": SVG pictures for each result}.
EMSCRIPTEN_KEEPALIVE const char* worksheet_finish() {
    Analysis& analysis = run->analysis;
    analysis.monte_carlo = run->monte_carlo->results(analysis.prepared.coverage);
    const Json finished = {{"result", analysis_json(analysis).dump()},
                           {"shown", shown(analysis)},
                           {"histograms", histograms(analysis)},
                           {"charts", charts(analysis)}};
    run.reset();
    return answered(finished);
}

}  // extern "C"
