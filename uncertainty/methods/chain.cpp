/*
 * Builds the chain link by link. Adding a link checks its sources against what is already there,
 * gives it a block of slots, and merges the needs and values of the links it draws on, so that
 * evaluation has a ready list to run through. A link must therefore come after those it takes
 * from. Links hold pointers to their calculations, which must outlive the chain.
 */
#include "uncertainty/methods/chain.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "uncertainty/methods/index_list.h"

namespace korvanex::uncertainty {

Chain::Chain(std::size_t values) : value_slots_(values), slot_count_(values) {
    std::iota(value_slots_.begin(), value_slots_.end(), std::size_t{0});
}

Chain Chain::of(const formulas::Calculation& calculation) {
    Chain chain(0);
    std::vector<Source> inputs;
    for (const formulas::InputFacts& input : calculation.inputs()) {
        inputs.push_back(Source::value(chain.value_slots_.size()));
        // slot_count_ stays 0 here, so that add() starts the link at slot 0, where these indices
        // are the inputs' own slots.
        chain.value_slots_.push_back(input.quantity.index());
    }
    chain.add(calculation, std::move(inputs));
    return chain;
}

std::size_t Chain::slot_of(const Source& source) const {
    return source.from_value ? value_slots_[source.index] : links_[source.index].first_slot + source.quantity.index();
}

void Chain::add(const formulas::Calculation& calculation, std::vector<Source> inputs) {
    if (inputs.size() != calculation.inputs().size()) throw std::logic_error("a link given the wrong number of inputs");
    // After 2 values, a first calculation of 5 quantities takes slots 2 to 6, and the next link
    // starts at 7.
    Link link{&calculation, slot_count_, std::move(inputs), {}, {}};
    // A chain of one keeps its values where the calculation's inputs are.
    if (links_.empty() && slot_count_ == 0) link.first_slot = 0;
    for (const Source& source : link.inputs) {
        if (source.from_value) {
            if (source.index >= value_count()) throw std::logic_error("a link's input from no value of the chain");
            add_in_order(link.values, source.index);
            continue;
        }
        if (source.index >= links_.size()) throw std::logic_error("a link's input from no earlier link");
        const Link& earlier = links_[source.index];
        for (const std::size_t needed : earlier.needs) add_in_order(link.needs, needed);
        for (const std::size_t value : earlier.values) add_in_order(link.values, value);
    }
    // Greater than the indices merged above, so appending it keeps the order.
    link.needs.push_back(links_.size());
    slot_count_ = std::max(slot_count_, link.first_slot + calculation.quantity_count());
    for (const formulas::StepFacts& step : calculation.steps())
        if (!step.name.empty()) results_.push_back({links_.size(), &step, link.first_slot + step.quantity.index()});
    links_.push_back(std::move(link));
}

}  // namespace korvanex::uncertainty
