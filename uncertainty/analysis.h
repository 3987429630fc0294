#pragma once
// One calculation with uncertain inputs, from the request as the command
// line and the worksheet give it (the calculation's name and each input's
// text) to every method's results: the point value in the screens' Real,
// the range, the GUM's uncertainty budget and Monte Carlo.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "formulas/calculation.h"
#include "formulas/catalogue.h"
#include "uncertainty/gum.h"
#include "uncertainty/input_value.h"
#include "uncertainty/monte_carlo.h"
#include "uncertainty/plausibility.h"
#include "uncertainty/range.h"

namespace korvanex::uncertainty {

inline constexpr std::uint64_t default_trials = 1'000'000;
inline constexpr std::uint64_t most_trials = 1'000'000'000;
inline constexpr std::uint64_t default_seed = 1;
inline constexpr double default_coverage = 0.95;

struct Request {
    std::string calculation;
    // NAME and VALUE as given, in the order given.
    std::vector<std::pair<std::string, std::string>> inputs;
    std::uint64_t trials = default_trials;
    std::uint64_t seed = default_seed;
    double coverage = default_coverage;
};

// A request resolved: the variant of the calculation its inputs name, and
// every input read, in the calculation's order.
struct Prepared {
    const formulas::CommandCalculation* command = nullptr;
    const formulas::Calculation* calculation = nullptr;
    std::vector<InputValue> inputs;
    std::uint64_t trials = default_trials;
    std::uint64_t seed = default_seed;
    double coverage = default_coverage;
    // What the plausibility rules say of the inputs, in the calculation's order.
    std::vector<Warning> warnings;

    bool uncertain() const;
    // The results of the calculation: its steps with a name.
    std::vector<const formulas::StepFacts*> results() const;
};

// The request's first problem, in one line naming what it is about, what
// was typed quoted and cut as a message quotes it, as the command line
// reports it: "unknown calculation 'skid' (...)", "drag '.8..0.65': LOW is
// greater than HIGH".
std::variant<Prepared, std::string> prepare(const Request& request);

std::string unknown_calculation(std::string_view name);

// The point calculation at the nominal values: none for a zero guard (the
// message names what must not be zero), or its run-time error's report.
struct PointFailure {
    std::string message;
};
std::variant<formulas::Worked, PointFailure> point_of(const Prepared& prepared);

struct Analysis {
    Prepared prepared;
    formulas::Worked point;
    // With an uncertain input, for each result:
    std::vector<ResultRange> ranges;
    std::vector<std::optional<UncertaintyBudget>> budgets;
    std::vector<MonteCarloResult> monte_carlo;  // empty until it has run
};

// Every method but Monte Carlo, which takes long and is run by the caller:
// the range and the GUM when an input is uncertain.
Analysis analysis_before_monte_carlo(const Prepared& prepared, formulas::Worked point);
// The same where each of the range method's searches ends within
// `evaluation_budget` evaluations of a box, as it does for most inputs;
// none otherwise, for a caller that cannot wait long.
std::optional<Analysis> analysis_before_monte_carlo_within(const Prepared& prepared, formulas::Worked point,
                                                           std::size_t evaluation_budget);

}  // namespace korvanex::uncertainty
