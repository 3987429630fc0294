#pragma once
// A calculation: the values it is given, the formulas that work out the
// others from them in order, the rules that take an answer as something else
// (an energy factor of 0 as 1), and the zero guards that leave it without a
// result. It is written as a struct whose members are its quantities, in
// the order they come:
//
//     struct SkidSpeed : Calculation {
//         Quantity distance = input("distance", Unit::feet);
//         Quantity drag = input("drag");
//         Quantity speed = result("speed", speed_from_skid, {distance, drag});
//     };
//
// It runs in the program's Real (work), or in any arithmetic (evaluate).

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "formulas/formula.h"
#include "formulas/unit.h"
#include "numbers/real.h"

namespace korvanex::formulas {

// Decimal constants, in formulas and rules alike, are written `5.5_r`.
using namespace korvanex::literals;

// One value of a calculation: an input, or what one of its formulas gives.
class Quantity {
public:
    constexpr explicit Quantity(std::size_t index) : index_(index) {}
    constexpr std::size_t index() const { return index_; }
    friend constexpr bool operator==(Quantity, Quantity) = default;

private:
    std::size_t index_;
};

// An answer the calculation takes as another value.
struct Rule {
    enum class Kind : unsigned char { zero_taken_as, taken_as_zero_below };
    Kind kind;
    Real value;

    // What the calculation goes on with.
    Real applied(Real given) const;
};

// Zero is taken as `value`: "an energy factor of 0 is taken as 1".
constexpr Rule zero_taken_as(Real value) { return {Rule::Kind::zero_taken_as, value}; }
// Below `least` is taken as 0: "a climb of less than 3 feet does not count".
constexpr Rule counts_from(Real least) { return {Rule::Kind::taken_as_zero_below, least}; }

// An input the calculation has no result for when it is zero.
enum class Guard : unsigned char { none, must_not_be_zero };
inline constexpr Guard must_not_be_zero = Guard::must_not_be_zero;

struct InputFacts {
    std::string_view name;  // "distance", "test-speed"
    Unit unit;
    Quantity quantity;
    Guard guard;
    std::optional<Rule> rule;
};

struct StepFacts {
    const Formula* formula;
    std::vector<Quantity> symbols;  // the quantity for each input of the formula
    Quantity quantity;              // what it gives
    std::string_view name;          // a result's name ("speed"), empty for a working value
    std::optional<Rule> rule;
};

// How an evaluation ended.
enum class Outcome : unsigned char {
    worked,
    zero_guard,  // no result: an input or a value under a guard is zero
    failed,      // the arithmetic failed (only arithmetics that do not throw)
};

class Worked;

class Calculation {
public:
    Calculation(const Calculation&) = delete;
    Calculation& operator=(const Calculation&) = delete;

    std::span<const InputFacts> inputs() const { return inputs_; }
    std::span<const StepFacts> steps() const { return steps_; }
    std::size_t quantity_count() const { return quantity_count_; }
    const InputFacts& input_facts(Quantity input) const;

    // True when the calculation has no result for this value of `input`: a
    // screen goes back to the menu right after the question.
    bool refuses(Quantity input, Real value) const;

    // Worked out in the program's Real, the inputs in the order they are
    // declared; a failing operation raises its run-time error.
    Worked work(const std::vector<Real>& inputs) const;

    // Worked out in any arithmetic: `values` holds every quantity, the
    // inputs already in place; the rest are filled in as they are worked
    // out. `Arithmetic` supplies what Formula::evaluate needs and
    // `apply(Rule, Number, Quantity)`.
    template <class Arithmetic>
    Outcome evaluate(Arithmetic& arithmetic, std::span<typename Arithmetic::Number> values) const;

protected:
    Calculation() = default;
    ~Calculation() = default;

    Quantity input(std::string_view name, Unit unit = Unit::none, Guard guard = Guard::none);
    Quantity input(std::string_view name, Unit unit, Rule rule);
    // A working value. The quantities are taken as a list, which costs each
    // calculation's constructor no vector of its own.
    Quantity step(const Formula& formula, std::initializer_list<Quantity> symbols);
    Quantity step(const Formula& formula, std::initializer_list<Quantity> symbols, Rule rule);
    // A result, named as the command line names it.
    Quantity result(std::string_view name, const Formula& formula, std::span<const Quantity> symbols);
    Quantity result(std::string_view name, const Formula& formula, std::initializer_list<Quantity> symbols) {
        return result(name, formula, std::span<const Quantity>(symbols.begin(), symbols.size()));
    }

private:
    Quantity add_step(const Formula& formula, std::span<const Quantity> symbols, std::string_view name,
                      std::optional<Rule> rule);
    Quantity next_quantity() { return Quantity(quantity_count_++); }

    std::vector<InputFacts> inputs_;
    std::vector<StepFacts> steps_;
    std::size_t quantity_count_ = 0;
};

// A calculation worked out in the program's Real: every quantity, the rules
// that replaced a value, and whether it has a result.
class Worked {
public:
    struct Replacement {
        Quantity quantity;
        Real given;
        Real taken;
    };

    Worked(const Calculation& calculation, std::vector<Real> values, std::vector<Replacement> replacements,
           Outcome outcome)
        : calculation_(&calculation),
          values_(std::move(values)),
          replacements_(std::move(replacements)),
          outcome_(outcome) {}

    // False when a zero guard left the calculation without a result.
    bool has_result() const { return outcome_ == Outcome::worked; }
    Real operator[](Quantity quantity) const { return values_[quantity.index()]; }
    const Calculation& calculation() const { return *calculation_; }
    std::span<const Real> values() const { return values_; }
    std::span<const Replacement> replacements() const { return replacements_; }

    // The values the step's formula was given, in the order of its inputs.
    std::vector<Real> symbol_values(const StepFacts& step) const;
    // The inputs as the calculation was given them, before any rule took
    // one as another, in the order it declares them.
    std::vector<Real> given_inputs() const;

private:
    const Calculation* calculation_;
    std::vector<Real> values_;
    std::vector<Replacement> replacements_;
    Outcome outcome_;
};

// The program's own arithmetic, as the screens work: each operation rounded
// once to a Real, a failing one raising its run-time error at its address.
struct RealArithmetic {
    using Number = Real;
    static Real constant(Real c) { return c; }
    static Real add(Real a, Real b, ErrorLocation at) { return (a + b).at(at); }
    static Real subtract(Real a, Real b, ErrorLocation at) { return (a - b).at(at); }
    static Real multiply(Real a, Real b, ErrorLocation at) { return (a * b).at(at); }
    static Real divide(Real a, Real b, ErrorLocation at) { return (a / b).at(at); }
    static Real square(Real x, ErrorLocation at) { return (x * x).at(at); }
    static Real square_root(Real x, ErrorLocation at) { return korvanex::square_root(x).at(at); }
    static bool nonzero(Real x) { return !is_zero(x); }
    static Real apply(const Rule& rule, Real value, Quantity) { return rule.applied(value); }
    static constexpr bool failed() { return false; }
};

template <class Arithmetic>
Outcome Calculation::evaluate(Arithmetic& arithmetic, std::span<typename Arithmetic::Number> values) const {
    using Number = typename Arithmetic::Number;
    for (const InputFacts& input : inputs_) {
        Number& value = values[input.quantity.index()];
        if (input.guard == Guard::must_not_be_zero && !arithmetic.nonzero(value)) return Outcome::zero_guard;
        if (input.rule) value = arithmetic.apply(*input.rule, value, input.quantity);
    }
    std::array<Number, Formula::max_instructions> symbols{};
    for (const StepFacts& step : steps_) {
        for (std::size_t i = 0; i < step.symbols.size(); ++i) symbols[i] = values[step.symbols[i].index()];
        const std::optional<Number> value =
            step.formula->evaluate(arithmetic, std::span<const Number>(symbols.data(), step.symbols.size()));
        if (!value) return arithmetic.failed() ? Outcome::failed : Outcome::zero_guard;
        values[step.quantity.index()] = step.rule ? arithmetic.apply(*step.rule, *value, step.quantity) : *value;
    }
    return Outcome::worked;
}

}  // namespace korvanex::formulas
