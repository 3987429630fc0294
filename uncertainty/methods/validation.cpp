#include "uncertainty/methods/validation.h"

#include <cmath>

#include "uncertainty/methods/sampling.h"
#include "uncertainty/methods/significant.h"

namespace korvanex::uncertainty {

namespace {

// 1 − Φ(x) for x ≥ 0: below 3 from Φ's series, ½ − φ(x)·(x + x³/3 + x⁵/15
// + …), whose terms are all positive; from 3 on from the continued fraction
// of Mills' ratio, φ(x)/(x + 1/(x + 2/(x + 3/(x + …)))), where the series'
// difference would lose the tail's digits.
double upper_tail(double x) {
    constexpr double root_of_two_pi = 2.506628274631000502;
    const double density = exponential(-0.5 * x * x) / root_of_two_pi;
    if (x < 3) {
        double term = x;
        double sum = x;
        for (int n = 1; term > 1e-17 * sum; ++n) {
            term = term * x * x / (2 * n + 1);
            sum += term;
        }
        return 0.5 - density * sum;
    }
    constexpr int fraction_depth = 500;
    double fraction = x;
    for (int n = fraction_depth; n >= 1; --n) fraction = x + n / fraction;
    return density / fraction;
}

}  // namespace

double normal_coverage_factor(double coverage) {
    // The tail falls as x grows; halving [0, 10] until no double lies
    // between the ends (1 − p ≥ 2⁻⁵³ puts k_p below 8.3).
    const double tail = (1 - coverage) / 2;
    double below = 0;
    double above = 10;
    for (;;) {
        const double middle = (below + above) / 2;
        if (middle == below || middle == above) return middle;
        (upper_tail(middle) > tail ? below : above) = middle;
    }
}

Validation validation(double point, double u, double low, double high, double coverage, int digits) {
    const double expanded = normal_coverage_factor(coverage) * u;
    Validation found{std::fabs(point - expanded - low), std::fabs(point + expanded - high), numerical_tolerance(u, digits),
                     false};
    found.validated = u > 0 && found.d_low <= found.delta && found.d_high <= found.delta;
    return found;
}

}  // namespace korvanex::uncertainty
