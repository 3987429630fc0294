#pragma once
// The range method's evaluations of a result: at a point of the box of the
// values it depends on, in the program's Real, and over a part of that box,
// in the box arithmetic. The search makes them by the thousand and does
// little else for each, so they are apart from it.

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "numbers/real.h"
#include "uncertainty/methods/arithmetics.h"
#include "uncertainty/methods/chain.h"

namespace korvanex::uncertainty {

// Which result of which link, in which slot.
struct RangeTarget {
    const Chain* chain;
    std::size_t link;
    std::size_t result_slot;
};

// What a part of the box shows of the result.
struct BoxEvaluation {
    bool failed = false;    // at every point of the part
    bool may_fail = false;  // at some point of it
    // Whether the result passes every bound above, or below, as far as the
    // box arithmetic can show it.
    bool unbounded_above = false;
    bool unbounded_below = false;
    // No other step fails over a region where the result does not, so the
    // calculation has the result's values there.
    bool others_work = false;
    Interval value;
    std::array<Interval, max_inputs> slope{};  // by each of the link's values
};

// `low` and `high`: the part's ends in each of the link's values, in order.
BoxEvaluation evaluated_over(const RangeTarget& target, std::span<const double> low, std::span<const double> high);

// None where the calculation has no result at the point.
std::optional<Real> evaluated_at(const RangeTarget& target, std::span<const Real> point);

}  // namespace korvanex::uncertainty
