#pragma once
// The one way from a request to every method's results, for the command
// line, the batch and the worksheet page alike: the request checked, the
// memory its Monte Carlo needs weighed against what the caller may take,
// the point worked out, then the range and the GUM, and Monte Carlo, which
// takes long and is run by the caller.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "formulas/calculation.h"
#include "uncertainty/request/case.h"
#include "uncertainty/methods/adaptive.h"
#include "uncertainty/methods/gum.h"
#include "uncertainty/methods/monte_carlo.h"
#include "uncertainty/methods/range.h"

namespace korvanex::uncertainty {

// What the caller's Monte Carlo may take: the process's memory, or the
// page's.
struct MemoryLimit {
    std::uint64_t bytes;
    std::string_view holder;        // "this process", "the page"
    std::string_view trials_named;  // as `korvanex calc` names the trials there: "--trials", "'trials'"
};

// A request checked, with its point: each step worked out in the screens'
// Real at the nominal values.
struct Ready {
    Case prepared;
    std::vector<formulas::Worked> points;
};

// The request's first refusal (status 2), the step that fails at its
// nominal values (status 1), or the request ready for the methods.
std::variant<Ready, Refusal, StepFailure> ready_for_methods(const Request& request, std::optional<MemoryLimit> memory);
// The same for a case already checked, once its caller has looked at it.
std::variant<Ready, Refusal, StepFailure> ready_for_methods(Case prepared, std::optional<MemoryLimit> memory);

// A case with the results of every method: the point of each step, and
// with an uncertain value, for each result of the chain in order, its
// range, its GUM budget and, once it has run, Monte Carlo.
struct Analysis {
    Case prepared;
    std::vector<formulas::Worked> points;
    std::vector<ResultRange> ranges;
    std::vector<std::optional<UncertaintyBudget>> budgets;
    std::vector<MonteCarloResult> monte_carlo;  // empty until it has run
    std::optional<AdaptiveOutcome> adaptive;    // of an adaptive run
};

// Every method but Monte Carlo: the range and the GUM when a value is
// uncertain.
Analysis analysis_before_monte_carlo(const Ready& ready);
// The same where each of the range method's searches ends within
// `evaluation_budget` evaluations of a box, as it does for most inputs;
// none otherwise, for a caller that cannot wait long.
std::optional<Analysis> analysis_before_monte_carlo_within(const Ready& ready, std::size_t evaluation_budget);
// Monte Carlo of the case, ready to run; an adaptive run's with no trials.
MonteCarlo monte_carlo_of(const Case& prepared);

// The most trials an adaptive run may reach: 10⁹, or fewer where the memory
// the caller may take holds no more.
std::uint64_t adaptive_most_trials(const Case& prepared, const std::optional<MemoryLimit>& memory);

}  // namespace korvanex::uncertainty
