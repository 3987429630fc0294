#pragma once
// Monte Carlo that runs until the figures it reports are stable to the
// digits it reports (JCGM 101 7.9.4): trials in batches of M, the stopping
// rule after each batch. Batch h is trials (h − 1)·M to h·M − 1 of the
// draws a fixed run makes, and the results are those of all h·M trials, so
// an adaptive run gives the bits of a fixed run of h·M trials. Trials run
// in strides of several batches, shared out as a fixed run's are; the
// trials a stride runs past the batch that settles it are not used.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "uncertainty/methods/monte_carlo.h"

namespace korvanex::uncertainty {

struct ResultStability {
    std::optional<double> delta;  // none where no trial worked
    bool stable;
};

struct AdaptiveOutcome {
    std::uint64_t trials = 0;  // h·M
    std::uint64_t batches = 0;  // h
    std::uint64_t batch_trials = 0;  // M
    int digits = default_digits;
    bool out_of_memory = false;  // it ended where the memory held no more trials
    std::vector<ResultStability> results;

    bool stable() const;
};

struct AdaptiveRun {
    AdaptiveOutcome outcome;
    std::vector<MonteCarloResult> results;
};

// Why an adaptive run at this coverage cannot have two batches within
// `most_trials` trials, or none.
std::optional<std::string> adaptive_problem(double coverage, std::uint64_t most_trials);

// Batches of `monte_carlo`'s trials, made with none, until every result is
// stable or `most_trials` is reached (whole batches only); its trials are
// let go. `progress` is told the trials run so far about ten times a
// second, from the calling thread.
AdaptiveRun run_adaptive_monte_carlo(MonteCarlo& monte_carlo, double coverage, int digits, std::uint64_t most_trials,
                                     const ParallelFor& parallel, const std::function<void(std::uint64_t)>& progress);

}  // namespace korvanex::uncertainty
