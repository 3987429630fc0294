#include "uncertainty/methods/arithmetics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvanex::uncertainty {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
// From here on a Real result overflows (halfway to 2^127 rounds up to it).
constexpr double overflow_threshold = 0x1.ffffffp126;
constexpr double largest_real = 0x1.fffffep126;
constexpr double smallest_real = 0x1p-128;
// Enough to take in the rounding of a Real result, less than an ulp, and
// binary64's own rounding of the bounds.
constexpr double real_rounding = 0x1p-23;

double down(double x) { return std::nextafter(x, -infinity); }
double up(double x) { return std::nextafter(x, infinity); }

// A bound of a product: an infinite bound times zero is zero.
double product(double a, double b) { return a == 0 || b == 0 ? 0 : a * b; }

Interval sum(Interval a, Interval b) { return {down(a.low + b.low), up(a.high + b.high)}; }
Interval difference(Interval a, Interval b) { return {down(a.low - b.high), up(a.high - b.low)}; }

Interval times(Interval a, Interval b) {
    const double p[4] = {product(a.low, b.low), product(a.low, b.high), product(a.high, b.low), product(a.high, b.high)};
    return {down(*std::min_element(p, p + 4)), up(*std::max_element(p, p + 4))};
}

// None where the divisor may be zero.
std::optional<Interval> quotient(Interval a, Interval b) {
    if (b.contains(0)) return std::nullopt;
    const double q[4] = {a.low / b.low, a.low / b.high, a.high / b.low, a.high / b.high};
    return Interval{down(*std::min_element(q, q + 4)), up(*std::max_element(q, q + 4))};
}

Interval squared(Interval x) {
    const double low = x.low * x.low;
    const double high = x.high * x.high;
    if (x.low >= 0) return {down(low), up(high)};
    if (x.high <= 0) return {down(high), up(low)};
    return {0, up(std::max(low, high))};
}

constexpr Interval everything = {-infinity, infinity};

Interval scaled(Interval x, double factor) { return times(x, Interval::point(factor)); }

}  // namespace

Interval hull(Interval a, Interval b) { return {std::min(a.low, b.low), std::max(a.high, b.high)}; }

template <std::size_t Slopes>
Interval BoxArithmeticOf<Slopes>::as_real_results(Interval exact) {
    if (exact.low >= overflow_threshold || exact.high <= -overflow_threshold) failed_ = true;
    if (exact.high >= overflow_threshold || exact.low <= -overflow_threshold) may_fail_ = true;
    Interval results = {down(exact.low - std::fabs(exact.low) * real_rounding - smallest_real),
                        up(exact.high + std::fabs(exact.high) * real_rounding + smallest_real)};
    // A result below the smallest Real becomes zero.
    if (exact.low < smallest_real) results.low = std::min(results.low, 0.0);
    if (exact.high > -smallest_real) results.high = std::max(results.high, 0.0);
    return {std::max(results.low, -largest_real), std::min(results.high, largest_real)};
}

template <std::size_t Slopes>
void BoxArithmeticOf<Slopes>::unknown_slopes(Sloped& value) const {
    for (std::size_t i = 0; i < inputs_; ++i)
        if (!value.slope[i].is_zero()) value.slope[i] = everything;
}

template <std::size_t Slopes>
SlopedOf<Slopes> BoxArithmeticOf<Slopes>::input(std::size_t index, double low, double high) const {
    Sloped value{{low, high}, {}};
    value.slope[index] = Interval::point(1);
    return value;
}

template <std::size_t Slopes>
SlopedOf<Slopes> BoxArithmeticOf<Slopes>::constant(Real c) const { return {Interval::point(c.to_double()), {}}; }

template <std::size_t Slopes>
SlopedOf<Slopes> BoxArithmeticOf<Slopes>::add(const Sloped& a, const Sloped& b, ErrorLocation) {
    Sloped result{as_real_results(sum(a.value, b.value)), {}};
    for (std::size_t i = 0; i < inputs_; ++i) result.slope[i] = sum(a.slope[i], b.slope[i]);
    return result;
}

template <std::size_t Slopes>
SlopedOf<Slopes> BoxArithmeticOf<Slopes>::subtract(const Sloped& a, const Sloped& b, ErrorLocation) {
    Sloped result{as_real_results(difference(a.value, b.value)), {}};
    for (std::size_t i = 0; i < inputs_; ++i) result.slope[i] = difference(a.slope[i], b.slope[i]);
    return result;
}

template <std::size_t Slopes>
SlopedOf<Slopes> BoxArithmeticOf<Slopes>::multiply(const Sloped& a, const Sloped& b, ErrorLocation) {
    Sloped result{as_real_results(times(a.value, b.value)), {}};
    for (std::size_t i = 0; i < inputs_; ++i)
        result.slope[i] = sum(times(a.slope[i], b.value), times(a.value, b.slope[i]));
    return result;
}

template <std::size_t Slopes>
SlopedOf<Slopes> BoxArithmeticOf<Slopes>::divide(const Sloped& a, const Sloped& b, ErrorLocation) {
    if (b.value.is_zero()) {
        failed_ = true;
        return {};
    }
    const std::optional<Interval> value = quotient(a.value, b.value);
    if (!value) {
        may_fail_ = true;
        Sloped unbounded{everything, {}};
        for (std::size_t i = 0; i < inputs_; ++i)
            if (!a.slope[i].is_zero() || !b.slope[i].is_zero()) unbounded.slope[i] = everything;
        return unbounded;
    }
    Sloped result{as_real_results(*value), {}};
    const Interval divisor_squared = squared(b.value);
    for (std::size_t i = 0; i < inputs_; ++i) {
        const Interval numerator = difference(times(a.slope[i], b.value), times(a.value, b.slope[i]));
        result.slope[i] = quotient(numerator, divisor_squared).value_or(numerator.is_zero() ? Interval{} : everything);
    }
    return result;
}

template <std::size_t Slopes>
SlopedOf<Slopes> BoxArithmeticOf<Slopes>::square(const Sloped& x, ErrorLocation) {
    Sloped result{as_real_results(squared(x.value)), {}};
    for (std::size_t i = 0; i < inputs_; ++i) result.slope[i] = scaled(times(x.value, x.slope[i]), 2);
    return result;
}

template <std::size_t Slopes>
SlopedOf<Slopes> BoxArithmeticOf<Slopes>::square_root(const Sloped& x, ErrorLocation) {
    if (x.value.high < 0) {
        failed_ = true;
        return {};
    }
    if (x.value.low < 0) may_fail_ = true;
    const Interval operand = {std::max(x.value.low, 0.0), x.value.high};
    const Interval root = {down(std::sqrt(operand.low)), up(std::sqrt(operand.high))};
    Sloped result{as_real_results({std::max(root.low, 0.0), root.high}), {}};
    // d√x = dx / (2√x): positive, and without bound where x may be 0.
    const Interval factor = root.low > 0 ? Interval{down(0.5 / root.high), up(0.5 / root.low)}
                                         : Interval{down(0.5 / root.high), infinity};
    for (std::size_t i = 0; i < inputs_; ++i) result.slope[i] = times(x.slope[i], factor);
    return result;
}

template <std::size_t Slopes>
SlopedOf<Slopes> BoxArithmeticOf<Slopes>::scale(const Sloped& x, double factor) {
    Sloped result{as_real_results(scaled(x.value, factor)), {}};
    for (std::size_t i = 0; i < inputs_; ++i) result.slope[i] = scaled(x.slope[i], factor);
    return result;
}

template <std::size_t Slopes>
bool BoxArithmeticOf<Slopes>::nonzero(const Sloped& x) {
    if (x.value.is_zero()) return false;
    if (x.value.contains(0)) may_fail_ = true;
    return true;
}

template <std::size_t Slopes>
SlopedOf<Slopes> BoxArithmeticOf<Slopes>::apply(const Rule& rule, const Sloped& value, Quantity) {
    const double threshold = rule.value.to_double();
    Sloped result = value;
    switch (rule.kind) {
        case Rule::Kind::zero_taken_as:
            if (value.value.is_zero()) return constant(rule.value);
            if (!value.value.contains(0)) return value;
            result.value = hull(value.value, Interval::point(threshold));
            break;
        case Rule::Kind::taken_as_zero_below:
            if (value.value.high < threshold) return constant(Real());
            if (value.value.low >= threshold) return value;
            result.value = hull(Interval::point(0), {std::max(value.value.low, threshold), value.value.high});
            break;
    }
    unknown_slopes(result);
    return result;
}

template class BoxArithmeticOf<few_inputs>;
template class BoxArithmeticOf<max_inputs>;

Derived DerivativeArithmetic::input(std::size_t index, double value) const {
    Derived result{value, {}};
    result.slope[index] = 1;
    return result;
}

Derived DerivativeArithmetic::add(const Derived& a, const Derived& b, ErrorLocation) const {
    Derived result{a.value + b.value, {}};
    for (std::size_t i = 0; i < inputs_; ++i) result.slope[i] = a.slope[i] + b.slope[i];
    return result;
}

Derived DerivativeArithmetic::subtract(const Derived& a, const Derived& b, ErrorLocation) const {
    Derived result{a.value - b.value, {}};
    for (std::size_t i = 0; i < inputs_; ++i) result.slope[i] = a.slope[i] - b.slope[i];
    return result;
}

Derived DerivativeArithmetic::multiply(const Derived& a, const Derived& b, ErrorLocation) const {
    Derived result{a.value * b.value, {}};
    for (std::size_t i = 0; i < inputs_; ++i) result.slope[i] = a.slope[i] * b.value + a.value * b.slope[i];
    return result;
}

Derived DerivativeArithmetic::divide(const Derived& a, const Derived& b, ErrorLocation) {
    if (b.value == 0) {
        failed_ = true;
        return {};
    }
    Derived result{a.value / b.value, {}};
    for (std::size_t i = 0; i < inputs_; ++i) result.slope[i] = (a.slope[i] - result.value * b.slope[i]) / b.value;
    return result;
}

Derived DerivativeArithmetic::square(const Derived& x, ErrorLocation) const {
    Derived result{x.value * x.value, {}};
    for (std::size_t i = 0; i < inputs_; ++i) result.slope[i] = 2 * x.value * x.slope[i];
    return result;
}

Derived DerivativeArithmetic::square_root(const Derived& x, ErrorLocation) {
    if (x.value < 0) {
        failed_ = true;
        return {};
    }
    Derived result{std::sqrt(x.value), {}};
    for (std::size_t i = 0; i < inputs_; ++i)
        result.slope[i] = x.slope[i] == 0 ? 0 : x.slope[i] / (2 * result.value);
    return result;
}

Derived DerivativeArithmetic::scale(const Derived& x, double factor) const {
    Derived result{x.value * factor, {}};
    for (std::size_t i = 0; i < inputs_; ++i) result.slope[i] = x.slope[i] * factor;
    return result;
}

// Where a rule replaces the value, the result does not move with its input.
Derived DerivativeArithmetic::apply(const Rule& rule, const Derived& value, Quantity) {
    switch (rule.kind) {
        case Rule::Kind::zero_taken_as: return value.value == 0 ? constant(rule.value) : value;
        case Rule::Kind::taken_as_zero_below: return value.value < rule.value.to_double() ? Derived{} : value;
    }
    return value;
}

}  // namespace korvanex::uncertainty
