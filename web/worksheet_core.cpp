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

#include "console/joined.h"
#include "console/safe_text.h"
#include "uncertainty/reports/case_form.h"
#include "uncertainty/reports/histogram_svg.h"
#include "uncertainty/reports/report_text.h"
#include "uncertainty/reports/tornado_svg.h"
#include "uncertainty/request/request_line.h"

namespace {

using namespace korvanex::uncertainty;

std::string answer;

const char* answered(const Json& json) {
    answer = json.dump();
    return answer.c_str();
}

std::string_view text(const char* bytes, int length) { return {bytes, static_cast<std::size_t>(length)}; }

// A request the form made, worked out as the command it was given for
// would: a single calculation as `korvanex calc`, a case as `korvanex case`.
struct Worked {
    Given given;
    Analysis analysis;

    bool whole_case() const { return given == Given::whole_case; }

    ValueNames naming() const { return whole_case() ? ValueNames::case_values : ValueNames::calculation; }

    // A result as the command names its picture: "speed", or "first.speed".
    std::string name_of(std::size_t r) const {
        const Chain::Result& result = analysis.prepared.chain.results()[r];
        if (!whole_case()) return std::string(result.step->name);
        return korvanex::joined({analysis.prepared.steps[result.link].name, ".", result.step->name});
    }

    // Every step's words and figures.
    Json shown() const {
        Json steps = Json::array();
        for (std::size_t s = 0; s < analysis.prepared.steps.size(); ++s) steps.push_back(shown_json(analysis, s, naming()));
        return steps;
    }

    // Each result's pictures; their footers name the case reference that
    // the page puts in.
    Json histograms() const {
        Json svgs = Json::array();
        for (std::size_t r = 0; r < analysis.monte_carlo.size(); ++r) svgs.push_back(result_histogram_svg(analysis, r, name_of(r), ""));
        return svgs;
    }

    // The one-at-a-time chart of each result: a few evaluations, always at once.
    Json charts() const {
        Json svgs = Json::array();
        for (std::size_t r = 0; r < analysis.prepared.chain.results().size(); ++r)
            svgs.push_back(result_tornado_svg(analysis, r, name_of(r), naming(), ""));
        return svgs;
    }

    std::string result() const { return (whole_case() ? case_json(analysis) : analysis_json(analysis)).dump(); }
};

// A ready form's request, with its point: the form has checked it.
std::pair<Given, Ready> ready(const char* line, int length) {
    auto request = std::get<Request>(request_of_line(text(line, length), Request{}));
    return {request.given, std::get<Ready>(ready_for_methods(request, std::nullopt))};
}

// The worker's run: one request at a time.
struct Run {
    Worked worked;
    std::optional<MonteCarlo> monte_carlo;
};
std::optional<Run> run;

// The range method's evaluations of a box that the page waits for: well
// over what ordinary inputs need (energy-speed's nine uncertain inputs as
// measured at a scene take under 200), and ten milliseconds or so where
// they are not enough.
constexpr std::size_t page_evaluation_budget = 500;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* worksheet_catalogue() { return answered(form_catalogue()); }

EMSCRIPTEN_KEEPALIVE const char* worksheet_check(const char* form, int length) {
    return answered(checked_form(Json::parse(text(form, length), nullptr, false)));
}

// The file's bytes as they are, so that what is no UTF-8 is refused as the
// batch refuses it.
EMSCRIPTEN_KEEPALIVE const char* worksheet_open(const char* file, int length) {
    return answered(opened_case(text(file, length)));
}

// The case-reference rule of both editions, for the field as it is typed
// and for an opened case: {"kept": what the rule keeps, "problem": why it
// left something out, or ""}.
EMSCRIPTEN_KEEPALIVE const char* worksheet_case_reference(const char* reference, int length) {
    const korvanex::CaseReferenceCheck check = korvanex::check_case_reference(text(reference, length));
    return answered({{"kept", check.kept}, {"problem", check.problem.value_or("")}});
}

// A case's result as `korvanex case --json` prints it for the saved file:
// the result of the request, which leaves them out, with the case
// reference and notes of {"case", "notes"}.
EMSCRIPTEN_KEEPALIVE const char* worksheet_case_result(const char* result, int result_length, const char* head,
                                                       int head_length) {
    Json json = Json::parse(text(result, result_length));
    const Json given = Json::parse(text(head, head_length));
    json["case"] = given["case"];
    json["notes"] = given["notes"];
    return answered(json);
}

// A ready form's request: its range and GUM, {"shown", "charts"}, at once
// for the page where they take few evaluations, or {"later": true,
// "charts"} for a worker.
EMSCRIPTEN_KEEPALIVE const char* worksheet_methods_at_once(const char* line, int length) {
    auto [given, found] = ready(line, length);
    const Json charts = Worked{given, Analysis{found.prepared, found.points, {}, {}, {}, {}}}.charts();
    std::optional<Analysis> analysis = analysis_before_monte_carlo_within(found, page_evaluation_budget);
    if (!analysis) return answered({{"later", true}, {"charts", charts}});
    return answered({{"shown", Worked{given, std::move(*analysis)}.shown()}, {"charts", charts}});
}

// The same for the worker, however long they take.
EMSCRIPTEN_KEEPALIVE const char* worksheet_methods(const char* line, int length) {
    auto [given, found] = ready(line, length);
    const Worked worked{given, analysis_before_monte_carlo(found)};
    return answered({{"shown", worked.shown()}, {"charts", worked.charts()}});
}

// The worker's start of a run of the same request.
EMSCRIPTEN_KEEPALIVE void worksheet_start(const char* line, int length) {
    run.reset();
    auto [given, found] = ready(line, length);
    run.emplace(Run{{given, analysis_before_monte_carlo(found)}, {}});
}

// Then Monte Carlo's trials, kept for the run: the number of its chunks,
// or none for a run until the figures are stable, which knows no end.
EMSCRIPTEN_KEEPALIVE int worksheet_chunks() {
    run->monte_carlo.emplace(monte_carlo_of(run->worked.analysis.prepared));
    if (run->worked.analysis.prepared.adaptive) return 0;
    return static_cast<int>(run->monte_carlo->chunk_count());
}

EMSCRIPTEN_KEEPALIVE void worksheet_run(int first, int last) {
    run->monte_carlo->run_chunks(static_cast<std::size_t>(first), static_cast<std::size_t>(last));
}

}  // extern "C"

// The trials an adaptive run has made so far, told the worker's script
// about ten times a second.
EM_JS(void, worksheet_adaptive_progress, (double trials), { Module["adaptiveProgress"](trials); });

extern "C" {

// The whole of a run until the figures are stable, in the page's memory.
EMSCRIPTEN_KEEPALIVE void worksheet_run_adaptive() {
    Analysis& analysis = run->worked.analysis;
    AdaptiveRun found = run_adaptive_monte_carlo(
        *run->monte_carlo, analysis.prepared.coverage, analysis.prepared.digits,
        adaptive_most_trials(analysis.prepared, page_memory), serially,
        [](std::uint64_t trials) { worksheet_adaptive_progress(static_cast<double>(trials)); });
    analysis.prepared.trials = found.outcome.trials;
    analysis.monte_carlo = std::move(found.results);
    analysis.adaptive = std::move(found.outcome);
}

// Once every chunk has run: {"result": the text the command prints,
// "shown", "histograms" and "charts": SVG pictures for each result}.
EMSCRIPTEN_KEEPALIVE const char* worksheet_finish() {
    Analysis& analysis = run->worked.analysis;
    if (!analysis.adaptive) analysis.monte_carlo = run->monte_carlo->results(analysis.prepared.coverage);
    const Worked& worked = run->worked;
    const Json finished = {
        {"result", worked.result()}, {"shown", worked.shown()}, {"histograms", worked.histograms()}, {"charts", worked.charts()}};
    run.reset();
    return answered(finished);
}

}  // extern "C"
