/*
 * Evaluates one result of a chain's link, either over part of a box in interval arithmetic that
 * carries slopes, or at a single point in Real. Both ways put the link's inputs into their slots,
 * have the chain evaluate the target link over those slots, and read the result's slot afterwards.
 * Position i stands for the same input throughout: its bounds or coordinate, its slot and its
 * slope.
 */
#include "uncertainty/methods/range_evaluation.h"

#include <algorithm>
#include <vector>

namespace korvanex::uncertainty {

namespace {

using formulas::Outcome;

// Where another step may fail over a region where the result does not,
// the calculation may have no result just where the result grows.
template <class Sloped>
bool others_work_where_the_result_does(const RangeTarget& target, const std::vector<Sloped>& values) {
    const std::uint64_t result_failing = values[target.result_slot].failing;
    for (const std::size_t needed : target.chain->links()[target.link].needs) {
        const Chain::Link& link = target.chain->links()[needed];
        // `failing` is compared bit by bit: with 0101 for the result, a step with 0100 passes,
        // while one with 0110 leaves 0010 and the answer is false.
        for (const formulas::StepFacts& step : link.calculation->steps())
            if ((values[link.first_slot + step.quantity.index()].failing & ~result_failing) != 0) return false;
    }
    return true;
}

template <std::size_t Slopes>
BoxEvaluation evaluated_in(const RangeTarget& target, std::span<const double> low, std::span<const double> high) {
    using Sloped = SlopedOf<Slopes>;
    const Chain& chain = *target.chain;
    const std::vector<std::size_t>& box_values = chain.links()[target.link].values;
    BoxArithmeticOf<Slopes> arithmetic(box_values.size());
    std::vector<Sloped> values(chain.slot_count());
    for (std::size_t i = 0; i < box_values.size(); ++i)
        values[chain.value_slot(box_values[i])] = arithmetic.input(i, low[i], high[i]);
    BoxEvaluation found;
    // On failure the slots are not read, so the value, the slopes and `others_work` keep their
    // defaults.
    if (chain.evaluate(arithmetic, std::span<Sloped>(values), target.link) != Outcome::worked) {
        found.failed = found.may_fail = true;
        return found;
    }
    const Sloped& result = values[target.result_slot];
    found.may_fail = arithmetic.may_fail();
    // A result's unbounded flag counts only while the arithmetic vouches for its bounds.
    found.unbounded_above = arithmetic.bounds_shown() && result.unbounded_above;
    found.unbounded_below = arithmetic.bounds_shown() && result.unbounded_below;
    found.others_work = others_work_where_the_result_does(target, values);
    found.value = result.value;
    // Slopes past the link's own inputs stay at their default.
    std::copy_n(result.slope.begin(), box_values.size(), found.slope.begin());
    return found;
}

}  // namespace

// In as many slopes as the box has sides: few for every single calculation,
// since the box arithmetic copies every slope with every value.
BoxEvaluation evaluated_over(const RangeTarget& target, std::span<const double> low, std::span<const double> high) {
    // The width is chosen from `low`, but the loops run over the link's inputs, so both must have
    // the same count.
    return low.size() <= few_inputs ? evaluated_in<few_inputs>(target, low, high)
                                    : evaluated_in<max_inputs>(target, low, high);
}

std::optional<Real> evaluated_at(const RangeTarget& target, std::span<const Real> point) {
    const Chain& chain = *target.chain;
    const std::vector<std::size_t>& box_values = chain.links()[target.link].values;
    TrialArithmetic arithmetic;
    std::vector<Real> values(chain.slot_count());
    for (std::size_t i = 0; i < box_values.size(); ++i) values[chain.value_slot(box_values[i])] = point[i];
    if (chain.evaluate(arithmetic, std::span<Real>(values), target.link) != Outcome::worked) return std::nullopt;
    return values[target.result_slot];
}

}  // namespace korvanex::uncertainty
