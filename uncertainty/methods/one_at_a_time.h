#pragma once
// Which measurement matters: each uncertain input at the low and at the
// high end of its box (as the range method takes it: a normal's mean ± 3 SD),
// the others at their nominal values, and the result at each worked out
// exactly as the point is. Sorted by the width of its effect, widest first,
// as the bars of a tornado chart stand.

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "numbers/real.h"
#include "uncertainty/methods/distribution.h"

namespace korvanex::uncertainty {

struct Swing {
    std::size_t input;  // its place among the values given
    Real low;
    Real high;
    // The result with the input there; none where the calculation has none
    // (a zero guard, a failing operation).
    std::optional<Real> at_low;
    std::optional<Real> at_high;
};

// For each result, in order: one swing per uncertain value, widest first; a
// value at whose end the result has none comes before every width, in the
// order of the values, since nothing the result could do there is narrower.
// `results` works out every result at a whole set of values.
using ResultsAt = std::function<std::vector<std::optional<Real>>(const std::vector<Real>& values)>;
std::vector<std::vector<Swing>> one_at_a_time(const std::vector<InputValue>& values, std::size_t result_count,
                                              const ResultsAt& results);

}  // namespace korvanex::uncertainty
