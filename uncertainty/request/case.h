#pragma once
// A case: the measurements of a reconstruction, with their sources and the
// correlations between them, and the calculations that share them, in
// order, each taking measurements, values of its own and the results of
// earlier calculations as its inputs (two stretches of a skid and the drag
// factor they share, then the speed they combine into). It is the one
// request of every front end: `korvanex case` reads one from a file,
// `korvanex calc` makes one of a single step from its arguments, a batch line
// and the worksheet's form make one too, and one function checks it.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "formulas/calculation.h"
#include "formulas/catalogue.h"
#include "uncertainty/methods/chain.h"
#include "uncertainty/methods/correlation.h"
#include "uncertainty/methods/one_at_a_time.h"
#include "uncertainty/methods/stopping_rule.h"
#include "uncertainty/request/input_value.h"

namespace korvanex::uncertainty {

inline constexpr std::uint64_t default_trials = 1'000'000;
inline constexpr std::uint64_t most_trials = 1'000'000'000;
inline constexpr std::uint64_t default_seed = 1;
inline constexpr double default_coverage = 0.95;

// The case as given: its texts, in the order given.
struct MeasurementRequest {
    std::string name;
    std::string value;   // a VALUE as `korvanex calc` reads one
    std::string source;  // free text
};

struct CorrelationRequest {
    std::string first;
    std::string second;
    double coefficient;
};

struct StepRequest {
    std::string name;
    std::string calculation;
    // NAME and text: a VALUE, @MEASUREMENT or @STEP.RESULT.
    std::vector<std::pair<std::string, std::string>> inputs;
};

// How the request was given, which its answer follows: a single
// calculation (`korvanex calc`, a batch line of one calculation, the
// worksheet's form) is answered and refused as `korvanex calc` words it, a
// case as `korvanex case` does.
enum class Given : unsigned char { calculation, whole_case };

// What a run is asked for, the same for every step: a request's, then its
// case's, each read over defaults of the same kind.
struct RunSettings {
    std::uint64_t trials = default_trials;  // an adaptive run's, once it has run
    std::uint64_t seed = default_seed;
    double coverage = default_coverage;
    // Trials until the figures are stable (`trials` then unused), and the
    // significant digits of u taken as meaningful, for every run.
    bool adaptive = false;
    int digits = default_digits;
};

struct Request : RunSettings {
    Given given = Given::whole_case;
    std::string reference;
    std::string notes;
    std::vector<MeasurementRequest> measurements;
    std::vector<CorrelationRequest> correlations;
    std::vector<StepRequest> steps;
};

// A single calculation as a case of one step, its values all its own, the
// step named so.
inline constexpr std::string_view calculation_step = "calc";
Request one_calculation(std::string calculation, std::vector<std::pair<std::string, std::string>> inputs);

// Why a request is refused, and where: a case names the place
// ("steps[2].inputs.speed1: ..."), `korvanex calc` the argument.
struct Refusal {
    std::string place;     // "steps[2].inputs.speed1"; empty for the whole
    std::string why;       // "LOW is greater than HIGH"
    std::string argument;  // what `korvanex calc` puts before it instead: "drag=.8..0.65: ", or empty
};
std::string case_message(const Refusal& refusal);
std::string calc_message(const Refusal& refusal);
// A refusal with no argument of `korvanex calc` before it, its words joined
// from their pieces at once: the readers of a request have many.
Refusal refused(std::string_view place, std::initializer_list<std::string_view> why);

// A value of the case's chain: a measurement, or a value a step has of its
// own (named STEP.INPUT), in its own unit.
struct CaseValue {
    std::string name;
    InputValue value;
    std::string_view unit;             // its symbol: as written, or that of the inputs it feeds ("" for none)
    std::optional<formulas::Unit> in;  // the calculations' unit it is in, where it is one of theirs (ft, not m)
    std::string source;
    bool measurement = true;
    std::vector<std::size_t> used_by;  // the steps that take it
    std::string_view input;            // a step's own value: its input ("distance")
};

struct CaseStep {
    std::string name;
    const formulas::CommandCalculation* command;
    const formulas::Calculation* calculation;
    // For each input of the calculation, in its order: the value of its own,
    // or the reference as given ("@f", "@first.speed").
    struct Input {
        std::optional<std::size_t> own;
        std::string from;
    };
    std::vector<Input> inputs;
};

// What a case's values make one doubt, none a refusal: a measurement no
// step uses, a value a road accident hardly holds (plausibility.h).
struct Warning {
    std::size_t value;  // the value it is about
    std::string text;
};

struct Case : RunSettings {
    std::string reference;
    std::string notes;
    std::vector<CaseValue> values;  // the measurements, then each step's own values
    std::vector<Correlation> correlations;
    std::vector<CorrelatedRow> correlated;
    std::vector<CaseStep> steps;
    Chain chain{0};  // a link for each step
    std::vector<Warning> warnings;

    // Whether a value some step takes is uncertain.
    bool uncertain() const;
    std::vector<InputValue> input_values() const;
    // The results of step `step`, as indices of the chain's results.
    std::vector<std::size_t> results_of(std::size_t step) const;
};

// The request checked: the first problem, or the case ready for the
// methods. The settings are the reader's to check.
std::variant<Case, Refusal> prepare(const Request& request);

// "unknown calculation 'skid' (korvanex calc --list names them)".
std::string unknown_calculation(std::string_view name);

// A step that has no result at the nominal values: its zero guard's or its
// run-time error's words.
struct StepFailure {
    std::size_t step;
    std::string name;
    std::string message;
};
// "steps[1] second: no result: 'test-speed' must not be zero"; `korvanex
// calc` says the message alone.
std::string case_message(const StepFailure& failure);

// The point: each step worked out in the screens' Real at the nominal
// values, an earlier result carried as its exact Real. A failing operation
// says why after the screen's report.
std::variant<std::vector<formulas::Worked>, StepFailure> points_of(const Case& prepared);
// The same with `values` (one for each value of the case) in place of the
// nominal ones.
std::variant<std::vector<formulas::Worked>, StepFailure> points_at(const Case& prepared, const std::vector<Real>& values);

// For each result of the chain, in order: each uncertain value it depends on
// one at a time at the ends of its box, the others nominal, the result
// worked out as the point is (one_at_a_time.h); `input` of a swing is the
// value's index in the case.
std::vector<std::vector<Swing>> one_at_a_time(const Case& prepared);

// A name of a measurement or step: letters, digits, - and _, from a letter.
bool is_case_name(std::string_view name);
// A key as a place names it: as it is where it keeps that rule, else quoted
// as a message quotes what was typed.
std::string place_name(std::string_view name);

}  // namespace korvanex::uncertainty
