/*
 * Turns uniform numbers into draws from an input's distribution by inverting its cumulative
 * distribution. A block is filled with uniforms, and draw_block then replaces them in place; drawn
 * does the same for one number. The normal case rests on normal_quantile, which uses one rational
 * function in the centre and two in the tails, the tails going through the logarithm written here.
 * The uniforms handed in must lie strictly between 0 and 1, since a tail takes the logarithm of u
 * or 1 - u.
 */
#include "uncertainty/sampling.h"

#include "uncertainty/vector_loops.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace korvanex::uncertainty {

namespace {

// Horner's rule, written out so that it is one straight line.
template <std::size_t N>
double polynomial(const std::array<double, N>& c, double x) {
    // Starts at the highest coefficient and folds down to c[0]: for N = 3 it computes (c[2] * x +
    // c[1]) * x + c[0]. N must be at least 1.
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        double value = c[N - 1];
        ((value = value * x + c[N - 2 - I]), ...);
        return value;
    }(std::make_index_sequence<N - 1>{});
}

// AS241's coefficients, lowest power first; the denominators' constant is 1.
constexpr std::array<double, 8> central_numerator = {
    3.3871328727963666080e0,  1.3314166789178437745e+2, 1.9715909503065514427e+3, 1.3731693765509461125e+4,
    4.5921953931549871457e+4, 6.7265770927008700853e+4, 3.3430575583588128105e+4, 2.5090809287301226727e+3};
constexpr std::array<double, 8> central_denominator = {
    1.0,                      4.2313330701600911252e+1, 6.8718700749205790830e+2, 5.3941960214247511077e+3,
    2.1213794301586595867e+4, 3.9307895800092710610e+4, 2.8729085735721942674e+4, 5.2264952788528545610e+3};
// Fitted to r - 1.6, not r, for r up to 5; tail_quantile must subtract the same shift.
constexpr std::array<double, 8> near_numerator = {
    1.42343711074968357734e0, 4.63033784615654529590e0, 5.76949722146069140550e0, 3.64784832476320460504e0,
    1.27045825245236838258e0, 2.41780725177450611770e-1, 2.27238449892691845833e-2, 7.74545014278341407640e-4};
constexpr std::array<double, 8> near_denominator = {
    1.0,                      2.05319162663775882187e0, 1.67638483018380384940e0, 6.89767334985100004550e-1,
    1.48103976427480074590e-1, 1.51986665636164571966e-2, 5.47593808499534494600e-4, 1.05075007164441684324e-9};
// Fitted to r - 5, for r beyond 5.
constexpr std::array<double, 8> far_numerator = {
    6.65790464350110377720e0,  5.46378491116411436990e0,  1.78482653991729133580e0,  2.96560571828504891230e-1,
    2.65321895265761230930e-2, 1.24266094738807843860e-3, 2.71155556874348757815e-5, 2.01033439929228813265e-7};
constexpr std::array<double, 8> far_denominator = {
    1.0,                      5.99832206555887937690e-1, 1.36929880922735805310e-1, 1.48753612908506148525e-2,
    7.86869131145613259100e-4, 1.84631831751005468180e-5, 1.42151175831644588870e-7, 2.04426310338993978564e-15};

// Puts p from 0.075 to 0.925 in the centre. The coefficients are fitted to this split, so neither
// it nor its square can change alone.
constexpr double central_half_width = 0.425;
constexpr double central_square = 0.180625;  // 0.425²

}  // namespace

// log x = e ln 2 + log m with m in [√½, √2), and log m = 2 atanh(s) with
// s = (m - 1)/(m + 1), |s| < 0.172, summed to binary64's precision.
KORVANEX_VECTOR_LOOPS void RandomStream::uniforms(double* values, std::size_t count, std::uint64_t first,
                                                  std::uint64_t stride) const {
    // Value i depends on its own position only, so a block can be filled in parts: first 1 and
    // stride 3 read positions 1, 4, 7.
    for (std::size_t i = 0; i < count; ++i) values[i] = open_unit(bits(first + i * stride));
}

// Needs a positive, finite x; zero would give a finite number, not minus infinity. For x = 3,
// frexp gives m = 0.75 and exponent 2, so s = -1/7 and the result is 2 ln 2 + log 0.75 = 1.0986.
double logarithm(double x) {
    int exponent = 0;
    double m = std::frexp(x, &exponent);
    if (m < 0.70710678118654752440) {
        m *= 2;
        --exponent;
    }
    const double s = (m - 1) / (m + 1);
    const double z = s * s;
    // The series of atanh(s)/s in powers of z. As z stays below 0.03, the first term left out,
    // z^13 / 27, is under 1e-21.
    constexpr std::array<double, 13> series = {1.0,      1.0 / 3,  1.0 / 5,  1.0 / 7,  1.0 / 9,  1.0 / 11, 1.0 / 13,
                                               1.0 / 15, 1.0 / 17, 1.0 / 19, 1.0 / 21, 1.0 / 23, 1.0 / 25};
    // ln 2 in two parts, the first with its low bits zero, so that e × it is exact.
    constexpr double ln2_high = 6.93147180369123816490e-01;
    constexpr double ln2_low = 1.90821492927058770002e-10;
    const double e = exponent;
    // The small parts are added together first, so that their low bits are not lost one by one
    // against the large e * ln2_high.
    return e * ln2_high + (2 * s * polynomial(series, z) + e * ln2_low);
}

namespace {

// Odd in q, and exactly 0 at q = 0. It has no branch, which lets draw_block run it over every
// lane, even those whose result is then replaced.
double central_quantile(double q) {
    const double r = central_square - q * q;
    return q * polynomial(central_numerator, r) / polynomial(central_denominator, r);
}

// The tails, beyond |p - 0.5| = 0.425.
double tail_quantile(double p, double q) {
    // Works from the smaller tail, p or 1 - p, and the sign is put back at the end. For p = 0.05,
    // r = sqrt(2.996) = 1.731, the near fit applies, and the result is about -1.645.
    double r = std::sqrt(-logarithm(q < 0 ? p : 1 - p));
    double value = 0;
    if (r <= 5) {
        r -= 1.6;
        value = polynomial(near_numerator, r) / polynomial(near_denominator, r);
    } else {
        r -= 5;
        value = polynomial(far_numerator, r) / polynomial(far_denominator, r);
    }
    return q < 0 ? -value : value;
}

}  // namespace

double normal_quantile(double p) {
    const double q = p - 0.5;
    return std::fabs(q) <= central_half_width ? central_quantile(q) : tail_quantile(p, q);
}

double drawn(const InputValue& input, double u) {
    const double a = input.low.to_double();
    const double b = input.high.to_double();
    switch (input.spread) {
        case Spread::fixed: return input.nominal.to_double();
        case Spread::range:
        case Spread::uniform: return a + u * (b - a);
        case Spread::normal: return input.mean.to_double() + input.sd.to_double() * normal_quantile(u);
        case Spread::triangular: {
            const double c = input.mode.to_double();
            // Without this, equal ends would divide 0 by 0 in the next line.
            if (a == b) return a;
            // (c - a) / (b - a) is the share of the area below the mode. With a = 0, c = 1, b = 4
            // it is 0.25, and at u = 0.25 both formulas give 1, so the branches meet at the mode.
            if (u < (c - a) / (b - a)) return a + std::sqrt(u * (b - a) * (c - a));
            return b - std::sqrt((1 - u) * (b - a) * (b - c));
        }
    }
    return input.nominal.to_double();
}

// On entry `values` holds the uniforms, on return the draws. The formulas are those of drawn; a
// change to one must be made in the other.
KORVANEX_VECTOR_LOOPS void draw_block(const InputValue& input, double* values, std::size_t count) {
    const double a = input.low.to_double();
    const double b = input.high.to_double();
    switch (input.spread) {
        case Spread::range:
        case Spread::uniform:
            for (std::size_t i = 0; i < count; ++i) values[i] = a + values[i] * (b - a);
            return;
        case Spread::normal: {
            // The centre for every lane on whole vectors, then the tails.
            const double mean = input.mean.to_double();
            const double sd = input.sd.to_double();
            std::array<double, 256> quantiles{};
            const std::size_t lanes = std::min(count, quantiles.size());
            for (std::size_t i = 0; i < lanes; ++i) quantiles[i] = central_quantile(values[i] - 0.5);
            // Must run before `values` is overwritten, as it still reads the uniforms.
            for (std::size_t i = 0; i < lanes; ++i)
                if (std::fabs(values[i] - 0.5) > central_half_width) quantiles[i] = tail_quantile(values[i], values[i] - 0.5);
            for (std::size_t i = 0; i < lanes; ++i) values[i] = mean + sd * quantiles[i];
            // Beyond the 256 entries of the buffer, the rest of a longer block is drawn one by
            // one.
            for (std::size_t i = lanes; i < count; ++i) values[i] = mean + sd * normal_quantile(values[i]);
            return;
        }
        // Fixed and triangular inputs have no loop of their own and go through drawn.
        default:
            for (std::size_t i = 0; i < count; ++i) values[i] = drawn(input, values[i]);
            return;
    }
}

}  // namespace korvanex::uncertainty
