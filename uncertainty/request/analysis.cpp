/*
 * Takes a request through its checks to the results of the range method and the GUM, and prepares
 * Monte Carlo for the caller to run. The order is fixed: ready_for_methods refuses or fails first,
 * and only its Ready goes on to the analysis. Both analysis functions differ just in how the
 * ranges are searched and share with_methods for the rest.
 */
#include "uncertainty/request/analysis.h"

#include <algorithm>
#include <cstdint>

#include "console/joined.h"
#include "numbers/display.h"

namespace korvanex::uncertainty {

namespace {

// Monte Carlo keeps every trial's results: more than the caller may take is
// refused before it starts.
std::optional<Refusal> memory_refusal(const Case& prepared, const MemoryLimit& memory) {
    if (!prepared.uncertain()) return std::nullopt;
    // An adaptive run has no trial count to weigh, so the question is whether the most trials the
    // memory holds are enough for the coverage asked for.
    if (prepared.adaptive) {
        auto problem = adaptive_problem(prepared.coverage, adaptive_most_trials(prepared, memory));
        if (!problem) return std::nullopt;
        return Refusal{"trials", std::move(*problem), joined({memory.trials_named, " auto: "})};
    }
    const std::uint64_t needed = MonteCarlo::bytes_needed(prepared.chain, prepared.trials);
    // A need exactly equal to the limit is still accepted.
    if (needed <= memory.bytes) return std::nullopt;
    const auto gigabytes = [](std::uint64_t bytes) { return fixed_decimal(static_cast<double>(bytes) / (1 << 30), 1); };
    return Refusal{"trials",
                   joined({"Monte Carlo needs about ", gigabytes(needed), " GB of memory, more than the ",
                           gigabytes(memory.bytes), " GB ", memory.holder, " may take"}),
                   joined({memory.trials_named, " ", std::to_string(prepared.trials), ": "})};
}

Analysis with_methods(const Ready& ready, std::vector<ResultRange> found) {
    const Case& prepared = ready.prepared;
    // Monte Carlo's two fields start empty. For a case without uncertain values the ranges and
    // budgets are empty as well, and shown_json depends on their agreeing.
    Analysis analysis{prepared, ready.points, std::move(found), {}, {}, {}};
    if (prepared.uncertain())
        analysis.budgets = uncertainty_budgets(prepared.chain, prepared.input_values(), prepared.correlations);
    return analysis;
}

}  // namespace

std::variant<Ready, Refusal, StepFailure> ready_for_methods(const Request& request, std::optional<MemoryLimit> memory) {
    auto checked = prepare(request);
    if (auto* refusal = std::get_if<Refusal>(&checked)) return std::move(*refusal);
    return ready_for_methods(std::get<Case>(std::move(checked)), memory);
}

std::variant<Ready, Refusal, StepFailure> ready_for_methods(Case prepared, std::optional<MemoryLimit> memory) {
    // Without a limit the memory is not weighed at all. The check comes before the points, so a
    // case that is both too large and failing at its nominal values reports the refusal.
    if (memory)
        if (auto refusal = memory_refusal(prepared, *memory)) return std::move(*refusal);
    auto points = points_of(prepared);
    if (auto* failure = std::get_if<StepFailure>(&points)) return std::move(*failure);
    // The points were worked out from prepared above, so it can be moved from only now.
    return Ready{std::move(prepared), std::get<std::vector<formulas::Worked>>(std::move(points))};
}

Analysis analysis_before_monte_carlo(const Ready& ready) {
    if (!ready.prepared.uncertain()) return with_methods(ready, {});
    return with_methods(ready, ranges(ready.prepared.chain, ready.prepared.input_values()));
}

std::optional<Analysis> analysis_before_monte_carlo_within(const Ready& ready, std::size_t evaluation_budget) {
    if (!ready.prepared.uncertain()) return with_methods(ready, {});
    auto found = ranges_within(ready.prepared.chain, ready.prepared.input_values(), evaluation_budget);
    // An empty optional means that a search ran out of its budget, not that the case is wrong.
    if (!found) return std::nullopt;
    return with_methods(ready, std::move(*found));
}

MonteCarlo monte_carlo_of(const Case& prepared) {
    return MonteCarlo(prepared.chain, prepared.input_values(), prepared.correlated, prepared.adaptive ? 0 : prepared.trials,
                      prepared.seed);
}

std::uint64_t adaptive_most_trials(const Case& prepared, const std::optional<MemoryLimit>& memory) {
    if (!memory) return most_trials;
    // The limit divided by the cost of one trial, rounded down: 1 GiB at 8 bytes a trial would
    // allow 134217728.
    return std::min(most_trials, memory->bytes / MonteCarlo::bytes_needed(prepared.chain, 1));
}

}  // namespace korvanex::uncertainty
