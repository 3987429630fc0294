#include "uncertainty/methods/adaptive.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <span>
#include <thread>

#include "uncertainty/methods/progress_clock.h"

namespace korvanex::uncertainty {

namespace {

constexpr std::uint64_t chunk = MonteCarlo::chunk_trials;
// Below this much work, waking the threads costs more than they save.
constexpr std::size_t worth_sharing = 16;

void shared_out(const ParallelFor& parallel, std::size_t count, IndexedWork work) {
    (count < worth_sharing ? serially : parallel)(count, work);
}

// The end of the next stride: at least the batch after the next one (the
// rule first looks at two), and an eighth more trials than so far, so
// that the threads have work enough while no more than about an eighth is
// run past the batch that settles it. Strides end on whole chunks, but for
// the last one.
std::uint64_t stride_end(std::uint64_t run, std::uint64_t batches, std::uint64_t batch, std::uint64_t last) {
    const std::uint64_t wanted = std::max((batches + 2) * batch, run + run / 8);
    return std::min(last, (wanted + chunk - 1) / chunk * chunk);
}

}  // namespace

bool AdaptiveOutcome::stable() const {
    return std::all_of(results.begin(), results.end(), [](const ResultStability& r) { return r.stable || !r.delta; });
}

std::optional<std::string> adaptive_problem(double coverage, std::uint64_t most_trials) {
    const std::uint64_t batch = batch_trials(coverage);
    if (batch <= most_trials / 2) return std::nullopt;
    return "at this coverage a batch takes " + std::to_string(batch) + " trials, and two are more than a run may have (" +
           std::to_string(most_trials) + " here)";
}

AdaptiveRun run_adaptive_monte_carlo(MonteCarlo& monte_carlo, double coverage, int digits, std::uint64_t most_trials,
                                     const ParallelFor& parallel, const std::function<void(std::uint64_t)>& progress) {
    const std::uint64_t batch = batch_trials(coverage);
    const std::uint64_t last = most_trials / batch * batch;
    // Room for every trial the run may reach, where the system gives it at
    // once: its pages are only taken as the trials fill them, and the keys
    // never move. Otherwise the room grows as the run does.
    (void)monte_carlo.reserve(last);
    const std::size_t results = monte_carlo.result_count();
    StoppingRule rule(results, digits);
    std::vector<MonteCarlo::JoinedChunks> joined(results);
    std::vector<std::optional<double>> u(results);
    const std::thread::id caller = std::this_thread::get_id();
    auto next_report = ProgressClock::now() + progress_interval;
    bool stable = false;
    bool out_of_memory = false;
    while (!stable && rule.batches() * batch < last) {
        const std::uint64_t run = monte_carlo.trials();
        const std::size_t first_chunk = monte_carlo.chunk_count();
        try {
            monte_carlo.grow(stride_end(run, rule.batches(), batch, last), last);
        } catch (const std::bad_alloc&) {
            // The estimate of the memory at hand was too kind: the run ends
            // where it is, as at its most trials, once it has two batches.
            if (rule.batches() < 2) throw;
            out_of_memory = true;
            break;
        }
        std::atomic<std::uint64_t> chunks_done{0};
        shared_out(parallel, monte_carlo.chunk_count() - first_chunk, [&](std::size_t c) {
            monte_carlo.run_chunks(first_chunk + c, first_chunk + c + 1);
            const std::uint64_t done = chunks_done.fetch_add(1) + 1;
            if (std::this_thread::get_id() == caller && ProgressClock::now() >= next_report) {
                progress(std::min(run + done * chunk, monte_carlo.trials()));
                next_report = ProgressClock::now() + progress_interval;
            }
        });
        // The figures of the batches the stride completed, each on its own,
        // and of the trials each leaves in a chunk that the next one ends:
        // batch b's of result r at b·results + r.
        const std::uint64_t first_batch = rule.batches();
        const auto batches = static_cast<std::size_t>(monte_carlo.trials() / batch - first_batch);
        std::vector<std::optional<BatchFigures>> figures(batches * results);
        std::vector<TrialSummary> last_parts(batches * results);
        shared_out(parallel, batches, [&](std::size_t b) {
            const std::uint64_t from = (first_batch + b) * batch;
            for (std::size_t r = 0; r < results; ++r) {
                figures[b * results + r] = monte_carlo.batch_figures(r, from, from + batch, coverage);
                last_parts[b * results + r] = monte_carlo.last_part(r, from + batch);
            }
        });
        for (std::size_t b = 0; b < batches && !stable; ++b) {
            rule.add_batch(std::span(figures).subspan(b * results, results));
            for (std::size_t r = 0; r < results; ++r) {
                const TrialSummary& last_part = last_parts[b * results + r];
                u[r] = monte_carlo.standard_deviation_of_first(r, rule.batches() * batch, last_part, joined[r]);
            }
            stable = rule.stable(u);
        }
    }
    AdaptiveRun found;
    found.outcome = {rule.batches() * batch, rule.batches(), batch, digits, out_of_memory, {}};
    for (std::size_t r = 0; r < results; ++r) {
        if (!u[r]) {
            found.outcome.results.push_back({std::nullopt, false});
            continue;
        }
        const StoppingRule::Verdict verdict = rule.verdict(r, *u[r]);
        found.outcome.results.push_back({verdict.delta, verdict.stable});
    }
    monte_carlo.keep_first(found.outcome.trials);
    found.results = monte_carlo.results(coverage, parallel);
    return found;
}

}  // namespace korvanex::uncertainty
