// A case against its steps run alone: Monte Carlo of two stretches of a
// skid and their combined speed on one core, each step's own run beside
// it, and the point, range and GUM of a case of four steps.

#include <benchmark/benchmark.h>

#include <string>
#include <variant>
#include <vector>

#include "uncertainty/request/analysis.h"
#include "uncertainty/request/case_file.h"

namespace korvanex::bench {

namespace {

using namespace uncertainty;

constexpr std::uint64_t trials = 1'000'000;

Case case_of(const char* text) {
    const auto request = std::get<Request>(case_request_of(Json::parse(text), Request{}));
    Case prepared = std::get<Case>(prepare(request));
    prepared.trials = trials;
    return prepared;
}

// The case of the README: two stretches sharing a drag factor, correlated
// distances, and the speed they combine into.
const char* const two_stretches = R"json({
  "measurements": {"f": {"value": "uniform(0.65,0.80)"}, "d1": {"value": "normal(60ft,0.5ft)"},
                   "d2": {"value": "normal(40ft,0.5ft)"}},
  "correlations": [{"between": ["d1", "d2"], "r": 0.5}],
  "steps": [
    {"name": "first", "calculation": "skid-speed", "inputs": {"distance": "@d1", "drag": "@f"}},
    {"name": "second", "calculation": "skid-speed", "inputs": {"distance": "@d2", "drag": "@f"}},
    {"name": "impact", "calculation": "combined-speed", "inputs": {"speed1": "@first.speed", "speed2": "@second.speed"}}]})json";

// Each step as a calculation of its own, its inputs drawn afresh.
const char* const first_alone = R"json({"steps": [{"name": "first", "calculation": "skid-speed",
  "inputs": {"distance": "normal(60,0.5)", "drag": "uniform(0.65,0.80)"}}]})json";
const char* const second_alone = R"json({"steps": [{"name": "second", "calculation": "skid-speed",
  "inputs": {"distance": "normal(40,0.5)", "drag": "uniform(0.65,0.80)"}}]})json";
const char* const impact_alone = R"json({"steps": [{"name": "impact", "calculation": "combined-speed",
  "inputs": {"speed1": "normal(40.5,1.2)", "speed2": "normal(33.1,1)"}}]})json";

// A test skid's drag factor in a skid and a yaw, and their speeds combined.
const char* const four_steps = R"json({
  "measurements": {"v": {"value": "normal(30mph,1mph)"}, "t": {"value": "40..44"}, "f_skid": {"value": "normal(100,2)"}},
  "steps": [
    {"name": "test", "calculation": "drag-factor", "inputs": {"test-speed": "@v", "test-skid": "@t"}},
    {"name": "skid", "calculation": "skid-speed", "inputs": {"distance": "@f_skid", "drag": "@test.drag"}},
    {"name": "yaw", "calculation": "yaw-speed", "inputs": {"chord": "90..110", "ordinate": "triangular(8,10,12)", "drag": "@test.drag"}},
    {"name": "both", "calculation": "combined-speed", "inputs": {"speed1": "@skid.speed", "speed2": "@yaw.speed"}}]})json";

// Trials and statistics on the calling thread alone.
void monte_carlo_on_one_core(benchmark::State& state, const char* text) {
    const Case prepared = case_of(text);
    for (auto _ : state) {
        MonteCarlo monte_carlo = monte_carlo_of(prepared);
        monte_carlo.run_chunks(0, monte_carlo.chunk_count());
        benchmark::DoNotOptimize(monte_carlo.results(prepared.coverage));
    }
    state.counters["trials/s"] = benchmark::Counter(static_cast<double>(trials), benchmark::Counter::kIsIterationInvariantRate);
}

void case_monte_carlo(benchmark::State& state) { monte_carlo_on_one_core(state, two_stretches); }
void first_step_alone(benchmark::State& state) { monte_carlo_on_one_core(state, first_alone); }
void second_step_alone(benchmark::State& state) { monte_carlo_on_one_core(state, second_alone); }
void impact_step_alone(benchmark::State& state) { monte_carlo_on_one_core(state, impact_alone); }

// From the request to every method but Monte Carlo.
void four_step_case_before_monte_carlo(benchmark::State& state) {
    const auto request = std::get<Request>(case_request_of(Json::parse(four_steps), Request{}));
    for (auto _ : state)
        benchmark::DoNotOptimize(analysis_before_monte_carlo(std::get<Ready>(ready_for_methods(request, std::nullopt))));
}

BENCHMARK(case_monte_carlo)->Unit(benchmark::kMillisecond);
BENCHMARK(first_step_alone)->Unit(benchmark::kMillisecond);
BENCHMARK(second_step_alone)->Unit(benchmark::kMillisecond);
BENCHMARK(impact_step_alone)->Unit(benchmark::kMillisecond);
BENCHMARK(four_step_case_before_monte_carlo)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace korvanex::bench
