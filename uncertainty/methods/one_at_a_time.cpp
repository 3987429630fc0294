#include "uncertainty/methods/one_at_a_time.h"

#include <utility>
#include <cmath>

namespace korvanex::uncertainty {

namespace {

// The width of a swing's effect; none where an end has no result.
std::optional<double> effect(const Swing& swing) {
    if (!swing.at_low || !swing.at_high) return std::nullopt;
    return std::abs(swing.at_high->to_double() - swing.at_low->to_double());
}

bool wider(const Swing& a, const Swing& b) {
    const auto first = effect(a);
    const auto second = effect(b);
    if (!first || !second) return !first && second;
    return *first > *second;
}

}  // namespace

std::vector<std::vector<Swing>> one_at_a_time(const std::vector<InputValue>& values, std::size_t result_count,
                                              const ResultsAt& results) {
    std::vector<Real> nominal;
    for (const InputValue& value : values) nominal.push_back(value.nominal);
    std::vector<std::vector<Swing>> swings(result_count);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!values[i].is_uncertain()) continue;
        std::vector<Real> at = nominal;
        at[i] = values[i].low;
        const auto at_low = results(at);
        at[i] = values[i].high;
        const auto at_high = results(at);
        for (std::size_t r = 0; r < result_count; ++r)
            swings[r].push_back({i, values[i].low, values[i].high, at_low[r], at_high[r]});
    }
    // A few swings each: an insertion, which keeps the order of equals as a
    // stable sort does, and costs the page's module far less code.
    for (auto& result : swings)
        for (std::size_t i = 1; i < result.size(); ++i)
            for (std::size_t j = i; j > 0 && wider(result[j], result[j - 1]); --j) std::swap(result[j], result[j - 1]);
    return swings;
}

}  // namespace korvanex::uncertainty
