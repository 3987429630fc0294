#pragma once
// The GUM's first-order result checked against Monte Carlo's (JCGM 101,
// clause 8): the GUM's interval y ± k_p·u, k_p the normal coverage factor
// for the coverage probability p, against the probabilistically symmetric
// Monte Carlo interval [y_low, y_high]. Where both ends agree to within the
// numerical tolerance δ of the GUM's u, the GUM's figures may be reported;
// otherwise the Monte Carlo interval is the one to report.

namespace korvanex::uncertainty {

struct Validation {
    double d_low;   // |y − U_p − y_low|
    double d_high;  // |y + U_p − y_high|
    double delta;   // the numerical tolerance of the GUM's u
    // Never where u is 0: the first-order figure then sees no spread at all
    // (an extreme of the result), whatever Monte Carlo finds.
    bool validated;
};

// k_p with Φ(k_p) = (1 + p)/2, to within a few units in the last place:
// 1.959964 for 0.95. Worked out with + − × ÷ and the draws' own
// exponential, so that it is the same bits in every edition.
double normal_coverage_factor(double coverage);

Validation validation(double point, double u, double low, double high, double coverage, int digits);

}  // namespace korvanex::uncertainty
