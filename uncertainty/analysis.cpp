#include "uncertainty/analysis.h"

#include <algorithm>

namespace korvanex::uncertainty {

bool Prepared::uncertain() const {
    return std::any_of(inputs.begin(), inputs.end(), [](const InputValue& input) { return input.is_uncertain(); });
}

std::vector<const formulas::StepFacts*> Prepared::results() const {
    std::vector<const formulas::StepFacts*> found;
    for (const formulas::StepFacts& step : calculation->steps())
        if (!step.name.empty()) found.push_back(&step);
    return found;
}

std::variant<Prepared, std::string> prepare(const Request& request) {
    CaseRequest one;
    one.steps.push_back({"calc", request.calculation, request.inputs});
    one.trials = request.trials;
    one.seed = request.seed;
    one.coverage = request.coverage;
    auto checked = prepare_case(one);
    if (auto* refusal = std::get_if<Refusal>(&checked)) return calc_message(*refusal);
    Case& ready = std::get<Case>(checked);
    Prepared prepared;
    prepared.command = ready.steps.front().command;
    prepared.calculation = ready.steps.front().calculation;
    prepared.inputs = ready.input_values();
    prepared.trials = request.trials;
    prepared.seed = request.seed;
    prepared.coverage = request.coverage;
    prepared.one = std::move(ready);
    return prepared;
}

std::variant<formulas::Worked, PointFailure> point_of(const Prepared& prepared) {
    auto points = points_of(prepared.one);
    if (auto* failure = std::get_if<StepFailure>(&points)) return PointFailure{failure->message};
    return std::move(std::get<std::vector<formulas::Worked>>(points).front());
}

namespace {

Analysis with_methods(const Prepared& prepared, formulas::Worked point, std::vector<ResultRange> found) {
    Analysis analysis{prepared, std::move(point), std::move(found), {}, {}};
    if (prepared.uncertain()) analysis.budgets = uncertainty_budgets(*prepared.calculation, prepared.inputs);
    return analysis;
}

}  // namespace

Analysis analysis_before_monte_carlo(const Prepared& prepared, formulas::Worked point) {
    if (!prepared.uncertain()) return with_methods(prepared, std::move(point), {});
    return with_methods(prepared, std::move(point), ranges(*prepared.calculation, prepared.inputs));
}

std::optional<Analysis> analysis_before_monte_carlo_within(const Prepared& prepared, formulas::Worked point,
                                                           std::size_t evaluation_budget) {
    if (!prepared.uncertain()) return with_methods(prepared, std::move(point), {});
    std::optional<std::vector<ResultRange>> found = ranges_within(*prepared.calculation, prepared.inputs, evaluation_budget);
    if (!found) return std::nullopt;
    return with_methods(prepared, std::move(point), std::move(*found));
}

}  // namespace korvanex::uncertainty
