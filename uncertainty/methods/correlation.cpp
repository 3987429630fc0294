#include "uncertainty/methods/correlation.h"

#include <algorithm>
#include <cmath>

#include "uncertainty/methods/index_list.h"

namespace korvanex::uncertainty {

namespace {

// Below this a pivot is taken as zero: a matrix that only rounding keeps
// from being singular is not positive definite.
constexpr double least_pivot = 1e-12;

// The values linked to `start` through the coefficients, in order.
std::vector<std::size_t> group_of(const std::vector<Correlation>& correlations, std::size_t start) {
    std::vector<std::size_t> group = {start};
    for (bool grown = true; grown;) {
        grown = false;
        for (const Correlation& pair : correlations) {
            const bool has_first = std::find(group.begin(), group.end(), pair.first) != group.end();
            const bool has_second = std::find(group.begin(), group.end(), pair.second) != group.end();
            if (has_first == has_second) continue;
            add_in_order(group, has_first ? pair.second : pair.first);
            grown = true;
        }
    }
    return group;
}

}  // namespace

double coefficient(const std::vector<Correlation>& correlations, std::size_t a, std::size_t b) {
    if (a == b) return 1;
    for (const Correlation& pair : correlations)
        if ((pair.first == a && pair.second == b) || (pair.first == b && pair.second == a)) return pair.coefficient;
    return 0;
}

std::variant<std::vector<CorrelatedRow>, NotPositiveDefinite> correlated_rows(const std::vector<Correlation>& correlations) {
    std::vector<std::size_t> values;
    for (const Correlation& pair : correlations) {
        add_in_order(values, pair.first);
        add_in_order(values, pair.second);
    }
    // L[j][k] for the values in order; a row holds the groups' own terms only,
    // since L is zero between groups.
    const std::size_t n = values.size();
    std::vector<std::vector<double>> l(n, std::vector<double>(n, 0));
    std::vector<CorrelatedRow> rows;
    for (std::size_t j = 0; j < n; ++j) {
        for (std::size_t k = 0; k < j; ++k) {
            double sum = coefficient(correlations, values[j], values[k]);
            for (std::size_t m = 0; m < k; ++m) sum -= l[j][m] * l[k][m];
            l[j][k] = l[k][k] == 0 ? 0 : sum / l[k][k];
        }
        double pivot = 1;
        for (std::size_t m = 0; m < j; ++m) pivot -= l[j][m] * l[j][m];
        if (!(pivot > least_pivot)) return NotPositiveDefinite{group_of(correlations, values[j])};
        l[j][j] = std::sqrt(pivot);
        CorrelatedRow row{values[j], {}};
        for (std::size_t k = 0; k <= j; ++k)
            if (l[j][k] != 0) row.terms.emplace_back(values[k], l[j][k]);
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace korvanex::uncertainty
