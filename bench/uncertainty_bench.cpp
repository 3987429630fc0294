// The methods of `korvanex calc` on the calculations of the speed
// comparison: Monte Carlo trials (drawing, the Real arithmetic, keeping
// each result), the statistics of a run, and the range and GUM together.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "uncertainty/methods/adaptive.h"
#include "uncertainty/request/analysis.h"
#include "uncertainty/methods/monte_carlo.h"
#include "uncertainty/methods/parallel.h"

namespace korvanex::bench {

namespace {

using namespace uncertainty;

// Each benchmark names a calculation and a table of input texts, which prepared() turns into a
// Case once, before the timed loop starts, so reading the texts is never part of a figure. The
// Monte Carlo loops then build a fresh MonteCarlo from that Case on each iteration, run its chunks
// and, where the statistics matter, ask for its results. The range and GUM benchmark works
// straight from the Case's chain and input values instead.
const std::vector<std::pair<std::string, std::string>> skid_inputs = {{"distance", "normal(100,1)"},
                                                                        {"drag", "0.65..0.8"}};

// Every input uncertain, each in the way it is usually known.
const std::vector<std::pair<std::string, std::string>> energy_inputs = {
    {"weight1", "normal(3000,50)"},   {"weight2", "normal(2000,50)"},  {"drag", "0.65..0.8"},
    {"left-front", "normal(50,1)"},   {"right-front", "normal(50,1)"}, {"right-rear", "normal(40,1)"},
    {"left-rear", "normal(40,1)"},    {"sideways", "triangular(8,10,12)"}, {"incline", "uniform(0,6)"},
};

// Both the size of each fixed run and the numerator of the trials/s counters, so the two must stay
// the same number.
constexpr std::uint64_t trials = 1'000'000;

Case prepared(const char* calculation, const std::vector<std::pair<std::string, std::string>>& inputs) {
    // std::get throws if prepare gives anything but a Case, so a mistyped input stops the
    // benchmark instead of timing something else.
    Case ready = std::get<Case>(prepare(one_calculation(calculation, inputs)));
    ready.trials = trials;
    return ready;
}

void monte_carlo_trials(benchmark::State& state, const Case& ready) {
    for (auto _ : state) {
        MonteCarlo monte_carlo = monte_carlo_of(ready);
        monte_carlo.run_chunks(0, monte_carlo.chunk_count());
        // No result is read here, so this makes the compiler treat the trials' writes to memory as
        // needed.
        benchmark::ClobberMemory();
    }
    // The rate form multiplies by the iterations and divides by the time: 1,000,000 trials at 20
    // ms an iteration show as 50 million a second.
    state.counters["trials/s"] = benchmark::Counter(static_cast<double>(trials), benchmark::Counter::kIsIterationInvariantRate);
}

// A whole run, trials and statistics, on `state.range(0)` threads: how the
// work shares out, without the process around it.
void monte_carlo_run(benchmark::State& state, const Case& ready) {
    // Made once outside the loop, so that setting up the workers is not timed.
    Workers workers(static_cast<unsigned>(state.range(0)));
    for (auto _ : state) {
        MonteCarlo monte_carlo = monte_carlo_of(ready);
        run_monte_carlo(monte_carlo, workers, [](double) {});
        benchmark::DoNotOptimize(monte_carlo.results(0.95, workers.parallel_for()));
    }
    state.counters["trials/s"] = benchmark::Counter(static_cast<double>(trials), benchmark::Counter::kIsIterationInvariantRate);
}

void monte_carlo_statistics(benchmark::State& state, const Case& ready) {
    for (auto _ : state) {
        // The trials are made with the clock stopped, and afresh each time, so that every timed
        // call to results starts from the same state.
        state.PauseTiming();
        MonteCarlo monte_carlo = monte_carlo_of(ready);
        monte_carlo.run_chunks(0, monte_carlo.chunk_count());
        state.ResumeTiming();
        benchmark::DoNotOptimize(monte_carlo.results(0.95));
    }
}

void range_and_gum(benchmark::State& state, const Case& ready) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(ranges(ready.chain, ready.input_values()));
        benchmark::DoNotOptimize(uncertainty_budgets(ready.chain, ready.input_values()));
    }
}

void skid_speed_trials(benchmark::State& state) { monte_carlo_trials(state, prepared("skid-speed", skid_inputs)); }
void energy_speed_trials(benchmark::State& state) { monte_carlo_trials(state, prepared("energy-speed", energy_inputs)); }
void skid_speed_run(benchmark::State& state) { monte_carlo_run(state, prepared("skid-speed", skid_inputs)); }
void energy_speed_run(benchmark::State& state) { monte_carlo_run(state, prepared("energy-speed", energy_inputs)); }
void skid_speed_statistics(benchmark::State& state) { monte_carlo_statistics(state, prepared("skid-speed", skid_inputs)); }
void energy_speed_range_and_gum(benchmark::State& state) { range_and_gum(state, prepared("energy-speed", energy_inputs)); }

BENCHMARK(skid_speed_trials)->Unit(benchmark::kMillisecond);
BENCHMARK(energy_speed_trials)->Unit(benchmark::kMillisecond);
// hardware_concurrency may return 0 when the count is unknown, hence the floor of 1. This must
// stay above the registrations that use it, since globals in a file are initialized in order.
const auto every_core = static_cast<std::int64_t>(std::max(1u, std::thread::hardware_concurrency()));
// Wall time, because the default CPU time is the main thread's alone and would leave out work done
// on other threads.
BENCHMARK(skid_speed_run)->Arg(1)->Arg(every_core)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(energy_speed_run)->Arg(1)->Arg(every_core)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(skid_speed_statistics)->Unit(benchmark::kMillisecond);
BENCHMARK(energy_speed_range_and_gum)->Unit(benchmark::kMillisecond);

// Trials until the figures are stable to `state.range(1)` digits, on
// `state.range(0)` threads, beside the fixed runs above: the trials used
// and the time they take.
void adaptive_run(benchmark::State& state, Case ready) {
    // The Case is taken by value, so this changes only the benchmark's own copy; it must be set
    // before monte_carlo_of reads the Case.
    ready.adaptive = true;
    Workers workers(static_cast<unsigned>(state.range(0)));
    std::uint64_t used = 0;
    for (auto _ : state) {
        MonteCarlo monte_carlo = monte_carlo_of(ready);
        // The limit here is most_trials, not the fixed count that prepared() put in the Case.
        AdaptiveRun run = run_adaptive_monte_carlo(monte_carlo, 0.95, static_cast<int>(state.range(1)), most_trials,
                                                   workers.parallel_for(), [](std::uint64_t) {});
        used = run.outcome.trials;
        benchmark::DoNotOptimize(run);
    }
    // A plain count from the last iteration, not a rate.
    state.counters["trials"] = static_cast<double>(used);
}
void skid_speed_adaptive(benchmark::State& state) { adaptive_run(state, prepared("skid-speed", skid_inputs)); }
void energy_speed_adaptive(benchmark::State& state) { adaptive_run(state, prepared("energy-speed", energy_inputs)); }
// Every pairing of threads and digits: with 8 cores, 1 and 8 threads at 1 and 2 digits make four
// runs.
BENCHMARK(skid_speed_adaptive)->ArgsProduct({{1, every_core}, {1, 2}})->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(energy_speed_adaptive)->ArgsProduct({{1, every_core}, {1, 2}})->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace korvanex::bench
