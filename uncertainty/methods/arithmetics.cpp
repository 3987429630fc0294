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

// Bounds rounded outward. A sum that comes out zero is exact (binary64 has
// gradual underflow), and so is a product or quotient with a zero operand
// (an infinite bound times zero is zero): a derivative that is exactly zero
// stays exactly zero.
double sum_down(double a, double b) {
    const double sum = a + b;
    return sum == 0 ? 0 : down(sum);
}
double sum_up(double a, double b) {
    const double sum = a + b;
    return sum == 0 ? 0 : up(sum);
}
double product_down(double a, double b) { return a == 0 || b == 0 ? 0 : down(a * b); }
double product_up(double a, double b) { return a == 0 || b == 0 ? 0 : up(a * b); }
double quotient_down(double a, double b) { return a == 0 ? 0 : down(a / b); }
double quotient_up(double a, double b) { return a == 0 ? 0 : up(a / b); }

Interval sum(Interval a, Interval b) { return {sum_down(a.low, b.low), sum_up(a.high, b.high)}; }
Interval difference(Interval a, Interval b) { return {sum_down(a.low, -b.high), sum_up(a.high, -b.low)}; }

Interval times(Interval a, Interval b) {
    return {std::min({product_down(a.low, b.low), product_down(a.low, b.high), product_down(a.high, b.low),
                      product_down(a.high, b.high)}),
            std::max({product_up(a.low, b.low), product_up(a.low, b.high), product_up(a.high, b.low),
                      product_up(a.high, b.high)})};
}

constexpr Interval everything = {-infinity, infinity};

// Every a / b with a in `a` and b in `b` but zero. Where `b` holds zero the
// quotients without bound lie on the side its sign and a's give, and a's end
// nearest zero over b's end farthest from it bounds the other side.
Interval quotient(Interval a, Interval b) {
    if (a.is_zero()) return {};
    if (!b.contains(0)) {
        return {std::min({quotient_down(a.low, b.low), quotient_down(a.low, b.high), quotient_down(a.high, b.low),
                          quotient_down(a.high, b.high)}),
                std::max({quotient_up(a.low, b.low), quotient_up(a.low, b.high), quotient_up(a.high, b.low),
                          quotient_up(a.high, b.high)})};
    }
    const bool a_positive = a.low >= 0;
    const bool a_negative = a.high <= 0;
    if (b.low == 0 && a_positive) return {quotient_down(a.low, b.high), infinity};
    if (b.low == 0 && a_negative) return {-infinity, quotient_up(a.high, b.high)};
    if (b.high == 0 && a_positive) return {-infinity, quotient_up(a.low, b.low)};
    if (b.high == 0 && a_negative) return {quotient_down(a.high, b.low), infinity};
    return everything;
}

Interval squared(Interval x) {
    const Interval magnitude = x.low >= 0 ? x : x.high <= 0 ? Interval{-x.high, -x.low} : Interval{0, std::max(-x.low, x.high)};
    return {product_down(magnitude.low, magnitude.low), product_up(magnitude.high, magnitude.high)};
}

Interval scaled(Interval x, double factor) { return times(x, Interval::point(factor)); }

// No Real result of a value up to `high` lies above this, nor one of a
// value from `low` on below that: a Real is within 2^-24 of the value
// (relatively), and a value below the smallest Real, once worked out in
// binary64, is zero.
double real_high(double high) {
    if (std::fabs(high) < smallest_real * (1 - 0x1p-50)) return 0;
    return up(high + std::fabs(high) * real_rounding);
}
double real_low(double low) { return -real_high(-low); }

// What a value says of its exact function over the points of the box where
// `where` is worked out: nothing at an end cut at the largest Real, nor
// where it fails over a region that `where` does not.
bool worked_out_where(const BoxValue& x, const BoxValue& where) { return (x.failing & ~where.failing) == 0; }
bool bounded_below(const BoxValue& x, const BoxValue& where) { return !x.cut_low && worked_out_where(x, where); }
bool bounded_above(const BoxValue& x, const BoxValue& where) { return !x.cut_high && worked_out_where(x, where); }
bool positive(const BoxValue& x, const BoxValue& where) { return bounded_below(x, where) && x.value.low > 0; }
bool negative(const BoxValue& x, const BoxValue& where) { return bounded_above(x, where) && x.value.high < 0; }

// What a value worked out from `a` and `b` takes from them; its ends are
// cut where either's are.
BoxValue from(const BoxValue& a, const BoxValue& b) {
    BoxValue value;
    value.inputs = a.inputs | b.inputs;
    value.whole = a.whole && b.whole && (a.inputs & b.inputs) == 0;
    value.cut_low = value.cut_high = a.cut_low || a.cut_high || b.cut_low || b.cut_high;
    value.failing = a.failing | b.failing;
    return value;
}

// A product or quotient by a constant keeps a's cut ends, or swaps them.
void scale_cut(BoxValue& value, const BoxValue& a, const BoxValue& constant) {
    if (constant.inputs != 0 || constant.value.low != constant.value.high) return;
    const bool swapped = constant.value.low < 0;
    value.cut_low = swapped ? a.cut_high : a.cut_low;
    value.cut_high = swapped ? a.cut_low : a.cut_high;
}

}  // namespace

Interval hull(Interval a, Interval b) { return {std::min(a.low, b.low), std::max(a.high, b.high)}; }

void BoxWork::take_real_results(BoxValue& value, Interval exact) {
    if (exact.low >= overflow_threshold || exact.high <= -overflow_threshold) failed_ = true;
    value.cut_low |= exact.low <= -overflow_threshold;
    value.cut_high |= exact.high >= overflow_threshold;
    if (value.cut_low || value.cut_high) may_fail_ = true;
    value.value = {std::max(real_low(exact.low), -largest_real), std::min(real_high(exact.high), largest_real)};
}

std::uint64_t BoxWork::failing_operation() {
    const std::uint64_t bit = next_failing_;
    // Past 64 of them two would share a bit, and one could pass for the other.
    if (next_failing_ == std::uint64_t{1} << 63) bounds_shown_ = false;
    else next_failing_ <<= 1;
    return bit;
}

void BoxWork::unknown_slopes(Interval* slope) const {
    for (std::size_t i = 0; i < inputs_; ++i)
        if (!slope[i].is_zero()) slope[i] = everything;
}

void BoxWork::add(BoxValue& result, Interval* slope, const BoxValue& a, const Interval* a_slope,
                  const BoxValue& b, const Interval* b_slope) {
    result = from(a, b);
    result.cut_low = a.cut_low || b.cut_low;
    result.cut_high = a.cut_high || b.cut_high;
    take_real_results(result, sum(a.value, b.value));
    for (std::size_t i = 0; i < inputs_; ++i) slope[i] = sum(a_slope[i], b_slope[i]);
    result.unbounded_above = (a.unbounded_above && bounded_below(b, a)) || (b.unbounded_above && bounded_below(a, b));
    result.unbounded_below = (a.unbounded_below && bounded_above(b, a)) || (b.unbounded_below && bounded_above(a, b));
}

void BoxWork::subtract(BoxValue& result, Interval* slope, const BoxValue& a, const Interval* a_slope,
                       const BoxValue& b, const Interval* b_slope) {
    result = from(a, b);
    result.cut_low = a.cut_low || b.cut_high;
    result.cut_high = a.cut_high || b.cut_low;
    take_real_results(result, difference(a.value, b.value));
    for (std::size_t i = 0; i < inputs_; ++i) slope[i] = difference(a_slope[i], b_slope[i]);
    result.unbounded_above = (a.unbounded_above && bounded_above(b, a)) || (b.unbounded_below && bounded_below(a, b));
    result.unbounded_below = (a.unbounded_below && bounded_below(b, a)) || (b.unbounded_above && bounded_above(a, b));
}

void BoxWork::multiply(BoxValue& result, Interval* slope, const BoxValue& a, const Interval* a_slope,
                       const BoxValue& b, const Interval* b_slope) {
    result = from(a, b);
    scale_cut(result, a, b);
    scale_cut(result, b, a);
    take_real_results(result, times(a.value, b.value));
    for (std::size_t i = 0; i < inputs_; ++i)
        slope[i] = sum(times(a_slope[i], b.value), times(a.value, b_slope[i]));
    // Without bound times a factor clear of zero.
    const auto grows = [](const BoxValue& x, const BoxValue& by) {
        return (x.unbounded_above && positive(by, x)) || (x.unbounded_below && negative(by, x));
    };
    const auto sinks = [](const BoxValue& x, const BoxValue& by) {
        return (x.unbounded_above && negative(by, x)) || (x.unbounded_below && positive(by, x));
    };
    result.unbounded_above = grows(a, b) || grows(b, a);
    result.unbounded_below = sinks(a, b) || sinks(b, a);
}

void BoxWork::divide(BoxValue& result, Interval* slope, const BoxValue& a, const Interval* a_slope,
                     const BoxValue& b, const Interval* b_slope) {
    if (b.value.is_zero()) {
        failed_ = true;
        return;
    }
    result = from(a, b);
    scale_cut(result, a, b);
    take_real_results(result, quotient(a.value, b.value));
    // (a'b - ab') / b², with b² above zero wherever the quotient is worked out.
    const Interval divisor_squared = squared(b.value);
    for (std::size_t i = 0; i < inputs_; ++i) {
        const Interval numerator = difference(times(a_slope[i], b.value), times(a.value, b_slope[i]));
        slope[i] = quotient(numerator, divisor_squared);
    }
    if (!b.value.contains(0)) {
        // Without bound over a divisor clear of zero and bounded.
        const bool over_positive = positive(b, a) && bounded_above(b, a);
        const bool over_negative = negative(b, a) && bounded_below(b, a);
        result.unbounded_above = (a.unbounded_above && over_positive) || (a.unbounded_below && over_negative);
        result.unbounded_below = (a.unbounded_below && over_positive) || (a.unbounded_above && over_negative);
        return;
    }
    may_fail_ = true;
    result.whole = false;
    // A divisor that is not whole may be zero over a region.
    if (!b.whole) result.failing |= failing_operation();
    // A whole divisor takes every value between its ends, so it comes as
    // near zero as one likes from each side it reaches past zero; what it
    // divides, clear of zero wherever the divisor is worked out, then makes
    // the quotient pass every bound on the side the signs give.
    if (b.whole && (positive(a, b) || negative(a, b))) {
        const bool from_above = b.value.high > 0;
        const bool from_below = b.value.low < 0;
        result.unbounded_above = a.value.low > 0 ? from_above : from_below;
        result.unbounded_below = a.value.low > 0 ? from_below : from_above;
    }
}

void BoxWork::square(BoxValue& result, Interval* slope, const BoxValue& x, const Interval* x_slope) {
    if (x.value.low < 0) result.cut_low = result.cut_high = x.cut_low || x.cut_high;
    take_real_results(result, squared(x.value));
    for (std::size_t i = 0; i < inputs_; ++i) slope[i] = scaled(times(x.value, x_slope[i]), 2);
    result.unbounded_above = x.unbounded_above || x.unbounded_below;
    result.unbounded_below = false;
}

bool BoxWork::square_root(BoxValue& result, Interval* slope, const BoxValue& x, const Interval* x_slope) {
    if (x.value.high < 0) {
        failed_ = true;
        return false;
    }
    if (x.value.low < 0) {
        may_fail_ = true;
        result.failing |= failing_operation();
    }
    const Interval operand = {std::max(x.value.low, 0.0), x.value.high};
    const Interval root = {down(std::sqrt(operand.low)), up(std::sqrt(operand.high))};
    take_real_results(result, {std::max(root.low, 0.0), root.high});
    // d√x = dx / (2√x): positive, and without bound where x may be 0.
    const Interval factor = root.low > 0 ? Interval{down(0.5 / root.high), up(0.5 / root.low)}
                                         : Interval{down(0.5 / root.high), infinity};
    for (std::size_t i = 0; i < inputs_; ++i) slope[i] = times(x_slope[i], factor);
    result.unbounded_below = false;
    return true;
}

// A positive factor, as every unit's is: the ends keep their sides, and the
// value is still made of its inputs once each.
void BoxWork::scale(BoxValue& result, Interval* slope, const BoxValue& x, const Interval* x_slope, double factor) {
    take_real_results(result, scaled(x.value, factor));
    for (std::size_t i = 0; i < inputs_; ++i) slope[i] = scaled(x_slope[i], factor);
}

bool BoxWork::nonzero(const BoxValue& x) {
    if (x.value.is_zero()) return false;
    if (x.value.contains(0)) {
        may_fail_ = true;
        // A value that is not whole may be zero over a region.
        bounds_shown_ &= x.whole;
    }
    return true;
}

// `result` is the value given, until the rule takes it as another.
void BoxWork::apply(const Rule& rule, BoxValue& result, Interval* slope) {
    const double threshold = rule.value.to_double();
    // Taken as a constant, it still fails where the value does.
    const auto taken_as = [&](Real constant) {
        result.value = Interval::point(constant.to_double());
        std::fill_n(slope, inputs_, Interval{});
        result.cut_low = result.cut_high = false;
        result.unbounded_above = result.unbounded_below = false;
    };
    const Interval given = result.value;
    switch (rule.kind) {
        case Rule::Kind::zero_taken_as:
            if (given.is_zero()) return taken_as(rule.value);
            if (!given.contains(0)) return;
            result.value = hull(given, Interval::point(threshold));
            break;
        case Rule::Kind::taken_as_zero_below:
            if (given.high < threshold) return taken_as(Real());
            if (given.low >= threshold) return;
            result.value = hull(Interval::point(0), {std::max(given.low, threshold), given.high});
            result.unbounded_below = false;
            break;
    }
    result.whole = false;
    unknown_slopes(slope);
}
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
