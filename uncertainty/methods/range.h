#pragma once
// The range method: the true least and greatest value of each result over
// the box the inputs' bounds span, with the inputs where each is reached,
// interior extrema included. A branch-and-bound search: intervals enclose
// every Real result of a part of the box, points of it give values
// reached, a part whose slope keeps its sign in an input is narrowed to the
// end of that input where its extreme lies, a part is split only along the
// inputs the result moves with, and a part that cannot hold a value beyond
// the best one reached (by more than the rounding of one evaluation) is
// left. An input that must not be zero is searched either side of zero, so
// that an end beside it is reached. A part where the result is shown to
// pass every bound ends the search for that end.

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
    // None where the result grows without bound: it divides by a value that
    // comes as near zero as one likes inside the box, where the calculation
    // has its results, while what it divides stays clear of zero.
    std::optional<Extreme> low;
    std::optional<Extreme> high;
    // Where the search spent its evaluations before it could show that no
    // result lies beyond the end it reached: no result of the box lies
    // below `low_limit` (above `high_limit`), and the end lies between.
    std::optional<double> low_limit;
    std::optional<double> high_limit;
    // The calculation fails for part of the box; the range covers the rest.
    bool partial = false;

    bool low_settled() const { return !low_limit; }
    bool high_settled() const { return !high_limit; }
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
