/*
 * Builds a calculation as a list of numbered quantities and runs it in the screens' arithmetic.
 * Constructors register inputs, steps and results, each taking the next index, which is also the
 * quantity's slot in the vector of values. work() fills the input slots, has evaluate() fill the
 * others in the order they were registered, and hands values, replacements and outcome to a
 * Worked, which can give back the inputs as they stood before any rule.
 */
#include "formulas/calculation.h"

#include <algorithm>
#include <stdexcept>

namespace korvanex::formulas {

namespace {

// The screens' arithmetic, noting each value a rule replaced.
struct NotingArithmetic : RealArithmetic {
    // Hides the static apply of RealArithmetic; evaluate() is a template, so it calls this one. A
    // rule that leaves the value as it was is not noted.
    Real apply(const Rule& rule, Real value, Quantity quantity) {
        const Real taken = rule.applied(value);
        if (taken != value) replacements.push_back({quantity, value, taken});
        return taken;
    }
    std::vector<Worked::Replacement> replacements;
};

}  // namespace

Real Rule::applied(Real given) const {
    switch (kind) {
        case Kind::zero_taken_as: return is_zero(given) ? value : given;
        // The bound itself counts: with counts_from(3_r), 2.9 becomes 0 and 3 stays 3.
        case Kind::taken_as_zero_below: return given < value ? Real() : given;
    }
    return given;
}

const InputFacts& Calculation::input_facts(Quantity input) const {
    const auto found = std::find_if(inputs_.begin(), inputs_.end(),
                                    [input](const InputFacts& facts) { return facts.quantity == input; });
    if (found == inputs_.end()) throw std::logic_error("a quantity that is no input of the calculation");
    return *found;
}

bool Calculation::refuses(Quantity input, Real value) const {
    return input_facts(input).guard == Guard::must_not_be_zero && is_zero(value);
}

Worked Calculation::work(const std::vector<Real>& inputs) const {
    if (inputs.size() != inputs_.size()) throw std::logic_error("a calculation given the wrong number of inputs");
    std::vector<Real> values(quantity_count_);
    for (std::size_t i = 0; i < inputs.size(); ++i) values[inputs_[i].quantity.index()] = inputs[i];
    NotingArithmetic arithmetic;
    const Outcome outcome = evaluate(arithmetic, std::span<Real>(values));
    // The Worked points back to this calculation, which must outlive it. After a zero guard the
    // quantities not yet reached are still zero.
    return Worked(*this, std::move(values), std::move(arithmetic.replacements), outcome);
}

Quantity Calculation::input(std::string_view name, Unit unit, Guard guard) {
    const Quantity quantity = next_quantity();
    inputs_.push_back({name, unit, quantity, guard, std::nullopt});
    return quantity;
}

Quantity Calculation::input(std::string_view name, Unit unit, Rule rule) {
    const Quantity quantity = next_quantity();
    inputs_.push_back({name, unit, quantity, Guard::none, rule});
    return quantity;
}

Quantity Calculation::step(const Formula& formula, std::initializer_list<Quantity> symbols) {
    return add_step(formula, std::span<const Quantity>(symbols.begin(), symbols.size()), {}, std::nullopt);
}

Quantity Calculation::step(const Formula& formula, std::initializer_list<Quantity> symbols, Rule rule) {
    return add_step(formula, std::span<const Quantity>(symbols.begin(), symbols.size()), {}, rule);
}

Quantity Calculation::result(std::string_view name, const Formula& formula, std::span<const Quantity> symbols) {
    return add_step(formula, symbols, name, std::nullopt);
}

Quantity Calculation::add_step(const Formula& formula, std::span<const Quantity> symbols, std::string_view name,
                               std::optional<Rule> rule) {
    // Symbols are matched to the formula's inputs by position, so only their number is checked
    // here; two quantities swapped would pass.
    if (symbols.size() != formula.inputs().size()) throw std::logic_error("a formula given the wrong number of quantities");
    const Quantity quantity = next_quantity();
    steps_.push_back({&formula, std::vector<Quantity>(symbols.begin(), symbols.end()), quantity, name, rule});
    return quantity;
}

std::vector<Real> Worked::symbol_values(const StepFacts& step) const {
    std::vector<Real> symbols;
    for (const Quantity quantity : step.symbols) symbols.push_back(values_[quantity.index()]);
    return symbols;
}

std::vector<Real> Worked::given_inputs() const {
    std::vector<Real> inputs;
    for (const InputFacts& input : calculation_->inputs()) {
        Real given = values_[input.quantity.index()];
        // evaluate() wrote the rule's value over the input's slot, so the original answer survives
        // only in the replacement: a factor of 0 taken as 1 has 1 in values_ and 0 in given.
        for (const Replacement& replacement : replacements_)
            if (replacement.quantity == input.quantity) given = replacement.given;
        inputs.push_back(given);
    }
    return inputs;
}

}  // namespace korvanex::formulas
