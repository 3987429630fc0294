#pragma once
// The range method: the true least and greatest value of each result over
// the box the inputs' bounds span, with the inputs where each is reached,
// interior extrema included. A branch-and-bound search: intervals enclose
// every Real result of a part of the box, points of it give values
// reached, a part whose slope keeps its sign in an input is narrowed to the
// end of that input where its extreme lies, and a part that cannot hold a
// value beyond the best one reached (by more than the rounding of one
// evaluation) is left.

#include <optional>
#include <vector>

#include "formulas/calculation.h"
#include "uncertainty/methods/chain.h"
#include "uncertainty/methods/distribution.h"

namespace korvanex::uncertainty {

struct Extreme {
    Real value;
    std::vector<Real> at;  // each value the result depends on (its link's values), in order
};

struct ResultRange {
    // None where the result grows without bound, which happens only near a
    // value the calculation has no result for.
    std::optional<Extreme> low;
    std::optional<Extreme> high;
    // The calculation fails for part of the box; the range covers the rest.
    bool partial = false;
};

// For each result of the chain, in order, over the box of the values it
// depends on: a value shared by two calculations is one side of the box.
std::vector<ResultRange> ranges(const Chain& chain, const std::vector<InputValue>& values);

// The same, or none where a search needs more than `evaluation_budget`
// evaluations of a box: for a caller that cannot wait long, and hands wide
// boxes to one that can.
std::optional<std::vector<ResultRange>> ranges_within(const Chain& chain, const std::vector<InputValue>& values,
                                                      std::size_t evaluation_budget);

// A calculation alone, its inputs in its order.
std::vector<ResultRange> ranges(const formulas::Calculation& calculation, const std::vector<InputValue>& inputs);
std::optional<std::vector<ResultRange>> ranges_within(const formulas::Calculation& calculation,
                                                      const std::vector<InputValue>& inputs,
                                                      std::size_t evaluation_budget);

}  // namespace korvanex::uncertainty
