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

// What a value over a box says besides its slopes (see SlopedOf).
struct BoxValue {
    Interval value;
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
struct SlopedOf : BoxValue {
    std::array<Interval, Slopes> slope{};
};

// The box arithmetic's work, whatever the number of slopes its values
// carry: each operation works a result out from its operands, their facts
// and their first `inputs` slopes, so that both sizes share one code.
class BoxWork {
public:
    bool nonzero(const BoxValue& x);
    bool failed() const { return failed_; }
    bool may_fail() const { return may_fail_; }
    // False where a zero test met a value that may be zero over a region:
    // then no value's `unbounded_above` or `unbounded_below` is shown.
    bool bounds_shown() const { return bounds_shown_; }

protected:
    explicit BoxWork(std::size_t inputs) : inputs_(inputs) {}

    // `result` and `slope`: a value with no slopes yet.
    void add(BoxValue& result, Interval* slope, const BoxValue& a, const Interval* a_slope, const BoxValue& b,
             const Interval* b_slope);
    void subtract(BoxValue& result, Interval* slope, const BoxValue& a, const Interval* a_slope, const BoxValue& b,
                  const Interval* b_slope);
    void multiply(BoxValue& result, Interval* slope, const BoxValue& a, const Interval* a_slope, const BoxValue& b,
                  const Interval* b_slope);
    void divide(BoxValue& result, Interval* slope, const BoxValue& a, const Interval* a_slope, const BoxValue& b,
                const Interval* b_slope);
    // `result` and `slope`: a copy of the operand, slopes and all.
    void square(BoxValue& result, Interval* slope, const BoxValue& x, const Interval* x_slope);
    // False where it fails at every point of the box.
    bool square_root(BoxValue& result, Interval* slope, const BoxValue& x, const Interval* x_slope);
    void scale(BoxValue& result, Interval* slope, const BoxValue& x, const Interval* x_slope, double factor);
    // `result` and `slope`: the value given, which the rule may take as another.
    void apply(const Rule& rule, BoxValue& result, Interval* slope);

private:
    // `value` becomes every Real result of the exact values `exact`, noted
    // where they overflow.
    void take_real_results(BoxValue& value, Interval exact);
    // A bit of its own for an operation that may fail over a region.
    std::uint64_t failing_operation();
    // A step the derivative cannot follow (a rule's jump): the slopes of
    // everything it depends on are unknown.
    void unknown_slopes(Interval* slope) const;

    std::size_t inputs_;
    bool failed_ = false;
    bool may_fail_ = false;
    bool bounds_shown_ = true;
    std::uint64_t next_failing_ = 1;
};

// Works a calculation out over a box of at most `Slopes` inputs, and notes
// whether it fails at some point of it (`may_fail`) or at every one
// (`failed`).
template <std::size_t Slopes>
class BoxArithmeticOf : public BoxWork {
public:
    using Sloped = SlopedOf<Slopes>;
    using Number = Sloped;
    explicit BoxArithmeticOf(std::size_t inputs) : BoxWork(inputs) {}

    // The input `index` over [low, high].
    Sloped input(std::size_t index, double low, double high) const {
        Sloped value;
        value.value = {low, high};
        value.slope[index] = Interval::point(1);
        value.inputs = std::uint32_t{1} << index;
        return value;
    }

    Sloped constant(Real c) const {
        Sloped value;
        value.value = Interval::point(c.to_double());
        return value;
    }
    Sloped add(const Sloped& a, const Sloped& b, ErrorLocation) {
        Sloped result;
        BoxWork::add(result, result.slope.data(), a, a.slope.data(), b, b.slope.data());
        return result;
    }
    Sloped subtract(const Sloped& a, const Sloped& b, ErrorLocation) {
        Sloped result;
        BoxWork::subtract(result, result.slope.data(), a, a.slope.data(), b, b.slope.data());
        return result;
    }
    Sloped multiply(const Sloped& a, const Sloped& b, ErrorLocation) {
        Sloped result;
        BoxWork::multiply(result, result.slope.data(), a, a.slope.data(), b, b.slope.data());
        return result;
    }
    Sloped divide(const Sloped& a, const Sloped& b, ErrorLocation) {
        Sloped result;
        BoxWork::divide(result, result.slope.data(), a, a.slope.data(), b, b.slope.data());
        return result;
    }
    Sloped square(const Sloped& x, ErrorLocation) {
        Sloped result = x;
        BoxWork::square(result, result.slope.data(), x, x.slope.data());
        return result;
    }
    Sloped square_root(const Sloped& x, ErrorLocation) {
        Sloped result = x;
        if (!BoxWork::square_root(result, result.slope.data(), x, x.slope.data())) return {};
        return result;
    }
    // A value into another unit, by a positive factor.
    Sloped scale(const Sloped& x, double factor) {
        Sloped result = x;
        BoxWork::scale(result, result.slope.data(), x, x.slope.data(), factor);
        return result;
    }
    Sloped apply(const Rule& rule, const Sloped& value, Quantity) {
        Sloped result = value;
        BoxWork::apply(rule, result, result.slope.data());
        return result;
    }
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
