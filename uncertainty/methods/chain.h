#pragma once
// Calculations chained over the values they share, as the methods work them
// out: the values of a case (its measurements, and each calculation's values
// of its own) and its calculations, each taking values and results of
// earlier ones as inputs. A calculation works in a block of slots of its
// own, its inputs copied in (converted where the unit differs), so that its
// rules and zero guards touch its own copy alone. A single calculation is a
// chain of one, its inputs the chain's values, in the very slots it would
// have on its own.

#include <cstddef>
#include <span>
#include <vector>

#include "formulas/calculation.h"

namespace korvanex::uncertainty {

class Chain {
public:
    // Where an input of a link comes from: value `index` of the chain, or the
    // quantity of link `index`, times `factor` into the input's unit (1:
    // taken as it is).
    struct Source {
        bool from_value = true;
        std::size_t index = 0;
        formulas::Quantity quantity{0};
        double factor = 1;

        static Source value(std::size_t index, double factor = 1) { return {true, index, formulas::Quantity(0), factor}; }
        static Source result(std::size_t link, formulas::Quantity quantity, double factor = 1) {
            return {false, link, quantity, factor};
        }
    };

    struct Link {
        const formulas::Calculation* calculation;
        std::size_t first_slot;            // its quantity q is in slot first_slot + q
        std::vector<Source> inputs;        // in the calculation's order
        std::vector<std::size_t> needs;    // the links worked out for it, in order, itself last
        std::vector<std::size_t> values;   // the chain's values it depends on, in order
    };

    // A named step of a link's calculation.
    struct Result {
        std::size_t link;
        const formulas::StepFacts* step;
        std::size_t slot;
    };

    // `values` values in the first slots, and no link yet.
    explicit Chain(std::size_t values);
    // The calculation alone, each input a value of its own.
    static Chain of(const formulas::Calculation& calculation);

    // A source must be a value of the chain or a quantity of an earlier link.
    void add(const formulas::Calculation& calculation, std::vector<Source> inputs);

    std::size_t value_count() const { return value_slots_.size(); }
    std::size_t value_slot(std::size_t value) const { return value_slots_[value]; }
    std::size_t slot_count() const { return slot_count_; }
    std::span<const Link> links() const { return links_; }
    std::span<const Result> results() const { return results_; }
    std::size_t slot_of(const Source& source) const;

    // Works out the links that `link` needs, in any arithmetic of the
    // calculations that also supplies `scale(Number, double)`: `slots` holds
    // every slot, the values already in place.
    template <class Arithmetic>
    formulas::Outcome evaluate(Arithmetic& arithmetic, std::span<typename Arithmetic::Number> slots,
                               std::size_t link) const;

private:
    std::vector<std::size_t> value_slots_;
    std::size_t slot_count_;
    std::vector<Link> links_;
    std::vector<Result> results_;
};

template <class Arithmetic>
formulas::Outcome Chain::evaluate(Arithmetic& arithmetic, std::span<typename Arithmetic::Number> slots,
                                  std::size_t link) const {
    for (const std::size_t needed : links_[link].needs) {
        const Link& next = links_[needed];
        const auto inputs = next.calculation->inputs();
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const Source& source = next.inputs[i];
            const std::size_t from = slot_of(source);
            const std::size_t to = next.first_slot + inputs[i].quantity.index();
            if (source.factor != 1) slots[to] = arithmetic.scale(slots[from], source.factor);
            else if (from != to) slots[to] = slots[from];
            if (arithmetic.failed()) return formulas::Outcome::failed;
        }
        const formulas::Outcome outcome =
            next.calculation->evaluate(arithmetic, slots.subspan(next.first_slot, next.calculation->quantity_count()));
        if (outcome != formulas::Outcome::worked) return outcome;
    }
    return formulas::Outcome::worked;
}

}  // namespace korvanex::uncertainty
