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

namespace {

CaseAnalysis case_with_methods(const Case& prepared, std::vector<formulas::Worked> points, std::vector<ResultRange> found) {
    CaseAnalysis analysis{prepared, std::move(points), std::move(found), {}, {}};
    if (prepared.uncertain())
        analysis.budgets = uncertainty_budgets(prepared.chain, prepared.input_values(), prepared.correlations);
    return analysis;
}

}  // namespace

CaseAnalysis case_before_monte_carlo(const Case& prepared, std::vector<formulas::Worked> points) {
    if (!prepared.uncertain()) return case_with_methods(prepared, std::move(points), {});
    return case_with_methods(prepared, std::move(points), ranges(prepared.chain, prepared.input_values()));
}

std::optional<CaseAnalysis> case_before_monte_carlo_within(const Case& prepared, std::vector<formulas::Worked> points,
                                                           std::size_t evaluation_budget) {
    if (!prepared.uncertain()) return case_with_methods(prepared, std::move(points), {});
    auto found = ranges_within(prepared.chain, prepared.input_values(), evaluation_budget);
    if (!found) return std::nullopt;
    return case_with_methods(prepared, std::move(points), std::move(*found));
}

MonteCarlo monte_carlo_of(const Case& prepared) {
    return MonteCarlo(prepared.chain, prepared.input_values(), prepared.correlated, prepared.trials, prepared.seed);
}

CaseAnalysis as_case(const Analysis& analysis) {
    Case prepared = analysis.prepared.one;
    prepared.trials = analysis.prepared.trials;
    prepared.seed = analysis.prepared.seed;
    prepared.coverage = analysis.prepared.coverage;
    return {std::move(prepared), {analysis.point}, analysis.ranges, analysis.budgets, analysis.monte_carlo};
}

}  // namespace korvanex::uncertainty
