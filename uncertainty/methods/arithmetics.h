#pragma once
// The kinds of number a calculation is worked out in besides the screens'
// own: Real that counts a failure instead of raising it (Monte Carlo
// trials), intervals that enclose every Real result over a box of inputs
// (the range method), and values with their derivatives (the sensitivities
// of the GUM, and, as intervals, whether a result rises or falls with each
// input over a box).

#include <array>
#include <cstddef>
#include <cstdint>

#include "formulas/calculation.h"
#include "numbers/errors.h"
#include "numbers/real.h"

namespace korvanex::uncertainty {

using formulas::Quantity;
using formulas::Rule;

// The most values a result may depend on; every single calculation has far
// fewer inputs, which the box arithmetic carries in smaller numbers, since
// it copies every slope with every value.
inline constexpr std::size_t max_inputs = 24;
inline constexpr std::size_t few_inputs = 12;

// The screens' Real, each operation rounded once; a failing one marks the
// evaluation failed.
class TrialArithmetic {
public:
    using Number = Real;
    static Real constant(Real c) { return c; }
    Real add(Real a, Real b, ErrorLocation) { return taken(a + b); }
    Real subtract(Real a, Real b, ErrorLocation) { return taken(a - b); }
    Real multiply(Real a, Real b, ErrorLocation) { return taken(a * b); }
    Real divide(Real a, Real b, ErrorLocation) { return taken(a / b); }
    Real square(Real x, ErrorLocation) { return taken(x * x); }
    Real square_root(Real x, ErrorLocation) { return taken(korvanex::square_root(x)); }
    // A value into another unit, by an exact factor: rounded once, as a
    // value typed with its unit is.
    Real scale(Real x, double factor) { return taken(Real::rounded(x.to_double() * factor)); }
    static bool nonzero(Real x) { return !is_zero(x); }
    static Real apply(const Rule& rule, Real value, Quantity) { return rule.applied(value); }
    bool failed() const { return failed_; }

private:
    Real taken(RealResult result) {
        const std::optional<Real> value = result.value();
        if (!value) failed_ = true;
        return value.value_or(Real());
    }
    bool failed_ = false;
};

// A closed interval of real numbers; either end may be infinite.
struct Interval {
    double low = 0;
    double high = 0;

    static Interval point(double value) { return {value, value}; }
    bool contains(double value) const { return low <= value && value <= high; }
    bool is_zero() const { return low == 0 && high == 0; }
    double width() const { return high - low; }
};

Interval hull(Interval a, Interval b);

// A value and its derivative by each input, as intervals over a box: the
// value encloses the Real result of every point of the box; a derivative
// that keeps its sign says the result rises (or falls) with that input
// throughout the box, and one that is exactly zero that it does not move
// with that input at all.
//
// Besides, what holds of the value as an exact function of the inputs over
// the points of the box where it is worked out, for telling a result that
// grows without bound (a division by a value that comes as near zero as one
// likes, while what it divides stays clear of zero) from an enclosure that
// is merely wide.
template <std::size_t Slopes>
struct SlopedOf {
    Interval value;
    std::array<Interval, Slopes> slope{};
    std::uint32_t inputs = 0;  // the inputs its terms name, one bit each
    // The value is, within rounding, the very set of values it takes, not
    // wider: each input enters it once.
    bool whole = true;
    // An end that bounds its Real results alone: something it is worked
    // out from went past the largest Real there, where the exact function
    // goes on.
    bool cut_low = false;
    bool cut_high = false;
    // The operations it is worked out by that may fail over a region of the
    // box (a root of a negative number), not only where some value is
    // exactly zero: one bit each.
    std::uint64_t failing = 0;
    // It takes values beyond every bound above, or below.
    bool unbounded_above = false;
    bool unbounded_below = false;
};

// Works a calculation out over a box of at most `Slopes` inputs, and notes
// whether it fails at some point of it (`may_fail`) or at every one
// (`failed`).
template <std::size_t Slopes>
class BoxArithmeticOf {
public:
    using Sloped = SlopedOf<Slopes>;
    using Number = Sloped;
    explicit BoxArithmeticOf(std::size_t inputs) : inputs_(inputs) {}

    // The input `index` over [low, high].
    Sloped input(std::size_t index, double low, double high) const;

    Sloped constant(Real c) const;
    Sloped add(const Sloped& a, const Sloped& b, ErrorLocation);
    Sloped subtract(const Sloped& a, const Sloped& b, ErrorLocation);
    Sloped multiply(const Sloped& a, const Sloped& b, ErrorLocation);
    Sloped divide(const Sloped& a, const Sloped& b, ErrorLocation);
    Sloped square(const Sloped& x, ErrorLocation);
    Sloped square_root(const Sloped& x, ErrorLocation);
    // A value into another unit, by a positive factor.
    Sloped scale(const Sloped& x, double factor);
    bool nonzero(const Sloped& x);
    Sloped apply(const Rule& rule, const Sloped& value, Quantity);
    bool failed() const { return failed_; }
    bool may_fail() const { return may_fail_; }
    // False where a zero test met a value that may be zero over a region:
    // then no value's `unbounded_above` or `unbounded_below` is shown.
    bool bounds_shown() const { return bounds_shown_; }

private:
    // `value` becomes every Real result of the exact values `exact`, noted
    // where they overflow.
    void take_real_results(Sloped& value, Interval exact);
    // A bit of its own for an operation that may fail over a region.
    std::uint64_t failing_operation();
    // A step the derivative cannot follow (a rule's jump): the slopes of
    // everything it depends on are unknown.
    void unknown_slopes(Sloped& value) const;

    std::size_t inputs_;
    bool failed_ = false;
    bool may_fail_ = false;
    bool bounds_shown_ = true;
    std::uint64_t next_failing_ = 1;
};

using BoxArithmetic = BoxArithmeticOf<few_inputs>;
using Sloped = BoxArithmetic::Sloped;

// A value with its exact derivatives by each input, in binary64.
struct Derived {
    double value = 0;
    std::array<double, max_inputs> slope{};
};

class DerivativeArithmetic {
public:
    using Number = Derived;
    explicit DerivativeArithmetic(std::size_t inputs) : inputs_(inputs) {}

    Derived input(std::size_t index, double value) const;

    static Derived constant(Real c) { return {c.to_double(), {}}; }
    Derived add(const Derived& a, const Derived& b, ErrorLocation) const;
    Derived subtract(const Derived& a, const Derived& b, ErrorLocation) const;
    Derived multiply(const Derived& a, const Derived& b, ErrorLocation) const;
    Derived divide(const Derived& a, const Derived& b, ErrorLocation);
    Derived square(const Derived& x, ErrorLocation) const;
    Derived square_root(const Derived& x, ErrorLocation);
    Derived scale(const Derived& x, double factor) const;
    static bool nonzero(const Derived& x) { return x.value != 0; }
    static Derived apply(const Rule& rule, const Derived& value, Quantity);
    bool failed() const { return failed_; }

private:
    std::size_t inputs_;
    bool failed_ = false;
};

}  // namespace korvanex::uncertainty
