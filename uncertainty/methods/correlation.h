#pragma once
// Correlated normal values (JCGM 101, 6.4.8): the coefficient of each pair
// given, and the lower triangular factor L of their correlation matrix R = L
// Lᵀ, by Cholesky's method in + − × ÷ √ alone, so that the draws it makes
// are the same bits on every machine: value j is drawn as mean + sd × Σ
// L[j][k] z[k] over the standard normals z of the values of its group.

#include <cstddef>
#include <utility>
#include <variant>
#include <vector>

namespace korvanex::uncertainty {

struct Correlation {
    std::size_t first;   // values of the chain
    std::size_t second;
    double coefficient;  // r, −1 < r < 1
};

// A row of L: the value drawn, and the factor of each standard normal it
// is made of, in the order of the values, itself last.
struct CorrelatedRow {
    std::size_t value;
    std::vector<std::pair<std::size_t, double>> terms;
};

// The group of values whose coefficients together cannot be: their matrix is
// not positive definite.
struct NotPositiveDefinite {
    std::vector<std::size_t> values;
};

// A row for each value named in a correlation, in the order of the values.
std::variant<std::vector<CorrelatedRow>, NotPositiveDefinite> correlated_rows(const std::vector<Correlation>& correlations);

// r of two values, 0 where none is given.
double coefficient(const std::vector<Correlation>& correlations, std::size_t a, std::size_t b);

}  // namespace korvanex::uncertainty
