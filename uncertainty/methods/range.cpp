#include "uncertainty/methods/range.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

#include "uncertainty/methods/arithmetics.h"

namespace korvanex::uncertainty {

namespace {

using formulas::Outcome;
using formulas::StepFacts;

// Enough for every calculation here to close its gap many times over; a
// search that runs out has met a result without bound.
constexpr std::size_t full_evaluation_budget = 20000;
// The initial box's corners are tried at once while they are few.
constexpr std::size_t most_corners_tried = 256;

struct Box {
    std::vector<double> low;
    std::vector<double> high;
};

Real middle(double low, double high) { return *Real::rounded((low + high) / 2).value(); }

double as_double(Real value) { return value.to_double(); }
Real as_real(double value) { return *Real::exactly(value); }

std::size_t operation_count(const Chain& chain, std::size_t link) {
    std::size_t count = 0;
    for (const std::size_t needed : chain.links()[link].needs)
        for (const StepFacts& step : chain.links()[needed].calculation->steps()) count += step.formula->program().size();
    return count;
}

// A search over a box of at most `Slopes` sides.
template <std::size_t Slopes>
class Search {
public:
    using Sloped = SlopedOf<Slopes>;

    // `zero_inside`: an input under a zero guard takes an earlier result
    // that is zero somewhere in the box.
    Search(const Chain& chain, std::size_t result, const std::vector<InputValue>& values, double sign,
           std::size_t evaluation_budget, bool zero_inside)
        : chain_(chain),
          link_(chain.results()[result].link),
          result_slot_(chain.results()[result].slot),
          sign_(sign),
          evaluation_budget_(evaluation_budget),
          inputs_(chain.links()[link_].values.size()),
          tolerance_factor_(static_cast<double>(operation_count(chain, link_) + 2) * 0x1p-23) {
        for (const std::size_t value : chain.links()[link_].values) {
            initial_.low.push_back(as_double(values[value].low));
            initial_.high.push_back(as_double(values[value].high));
        }
        partial_ = zero_inside;
    }

    std::optional<Extreme> run() {
        note_zero_guards_inside();
        try_corners();
        consider(initial_);
        while (!queue_.empty() && evaluations_ < evaluation_budget_) {
            if (best_ && queue_.top().bound <= objective(best_->value) + tolerance()) break;
            const Box box = queue_.top().box;
            queue_.pop();
            const std::size_t dimension = widest_splittable(box);
            const double mid = as_double(middle(box.low[dimension], box.high[dimension]));
            Box lower = box;
            Box upper = box;
            lower.high[dimension] = mid;
            upper.low[dimension] = mid;
            consider(lower);
            consider(upper);
        }
        if (!queue_.empty() && (!best_ || queue_.top().bound > objective(best_->value) + tolerance())) {
            partial_ = true;
            ran_out_ = true;
            return std::nullopt;
        }
        return best_;
    }

    bool partial() const { return partial_; }
    // Whether the search stopped for want of evaluations rather than with
    // its answer.
    bool ran_out() const { return ran_out_; }

private:
    struct Queued {
        double bound;
        Box box;
        friend bool operator<(const Queued& a, const Queued& b) { return a.bound < b.bound; }
    };

    struct Enclosure {
        bool failed = false;
        bool may_fail = false;
        Sloped result;
    };

    double objective(Real value) const { return sign_ * as_double(value); }
    double tolerance() const { return best_ ? std::fabs(as_double(best_->value)) * tolerance_factor_ + 0x1p-126 : 0; }

    // An input that must not be zero whose bounds hold zero: the calculation
    // has no result there.
    void note_zero_guards_inside() {
        const std::vector<std::size_t>& values = chain_.links()[link_].values;
        for (const std::size_t needed : chain_.links()[link_].needs) {
            const Chain::Link& link = chain_.links()[needed];
            for (std::size_t i = 0; i < link.inputs.size(); ++i) {
                const Chain::Source& source = link.inputs[i];
                if (link.calculation->inputs()[i].guard != formulas::Guard::must_not_be_zero || !source.from_value) continue;
                const std::size_t at = static_cast<std::size_t>(
                    std::find(values.begin(), values.end(), source.index) - values.begin());
                if (initial_.low[at] <= 0 && initial_.high[at] >= 0) partial_ = true;
            }
        }
    }

    // The slot of the box's input i.
    std::size_t value_slot(std::size_t i) const { return chain_.value_slot(chain_.links()[link_].values[i]); }

    void try_corners() {
        std::vector<std::size_t> varying;
        for (std::size_t i = 0; i < inputs_; ++i)
            if (initial_.low[i] < initial_.high[i]) varying.push_back(i);
        const std::size_t corners = std::size_t{1} << std::min<std::size_t>(varying.size(), 16);
        if (corners > most_corners_tried) return;
        for (std::size_t corner = 0; corner < corners; ++corner) {
            std::vector<Real> point;
            for (std::size_t i = 0; i < inputs_; ++i) point.push_back(as_real(initial_.low[i]));
            for (std::size_t bit = 0; bit < varying.size(); ++bit)
                if ((corner >> bit & 1) != 0) point[varying[bit]] = as_real(initial_.high[varying[bit]]);
            try_point(point);
        }
    }

    Enclosure enclose(const Box& box) {
        ++evaluations_;
        BoxArithmeticOf<Slopes> arithmetic(inputs_);
        std::vector<Sloped> values(chain_.slot_count());
        for (std::size_t i = 0; i < inputs_; ++i)
            values[value_slot(i)] = arithmetic.input(i, box.low[i], box.high[i]);
        const Outcome outcome = chain_.evaluate(arithmetic, std::span<Sloped>(values), link_);
        if (outcome != Outcome::worked) return {true, true, {}};
        return {false, arithmetic.may_fail(), values[result_slot_]};
    }

    void try_point(const std::vector<Real>& point) {
        TrialArithmetic arithmetic;
        std::vector<Real> values(chain_.slot_count());
        for (std::size_t i = 0; i < inputs_; ++i) values[value_slot(i)] = point[i];
        if (chain_.evaluate(arithmetic, std::span<Real>(values), link_) != Outcome::worked) {
            partial_ = true;
            return;
        }
        const Real value = values[result_slot_];
        if (!best_ || objective(value) > objective(best_->value)) best_ = Extreme{value, point};
    }

    std::vector<Real> midpoint(const Box& box) const {
        std::vector<Real> point;
        for (std::size_t i = 0; i < inputs_; ++i) point.push_back(middle(box.low[i], box.high[i]));
        return point;
    }

    bool splittable(const Box& box, std::size_t i) const {
        const double mid = as_double(middle(box.low[i], box.high[i]));
        return box.low[i] < mid && mid < box.high[i];
    }

    std::size_t widest_splittable(const Box& box) const {
        std::size_t widest = 0;
        double widest_share = -1;
        for (std::size_t i = 0; i < inputs_; ++i) {
            if (!splittable(box, i)) continue;
            const double share = (box.high[i] - box.low[i]) / (initial_.high[i] - initial_.low[i]);
            if (share > widest_share) {
                widest = i;
                widest_share = share;
            }
        }
        return widest;
    }

    bool any_splittable(const Box& box) const {
        for (std::size_t i = 0; i < inputs_; ++i)
            if (splittable(box, i)) return true;
        return false;
    }

    // Where the result keeps rising (or falling) with an input throughout
    // the box, its extreme lies at that end.
    bool narrow_to_monotone_ends(Box& box, const Sloped& result) const {
        bool narrowed = false;
        for (std::size_t i = 0; i < inputs_; ++i) {
            if (box.low[i] == box.high[i]) continue;
            const Interval slope = result.slope[i];
            const bool rising = sign_ > 0 ? slope.low >= 0 : slope.high <= 0;
            const bool falling = sign_ > 0 ? slope.high <= 0 : slope.low >= 0;
            if (rising) box.low[i] = box.high[i];
            else if (falling) box.high[i] = box.low[i];
            narrowed |= rising || falling;
        }
        return narrowed;
    }

    void consider(Box box) {
        Enclosure enclosure = enclose(box);
        while (!enclosure.failed && !enclosure.may_fail && narrow_to_monotone_ends(box, enclosure.result))
            enclosure = enclose(box);
        if (enclosure.failed) {
            partial_ = true;
            return;
        }
        try_point(midpoint(box));
        const Interval value = enclosure.result.value;
        const double bound = sign_ > 0 ? value.high : -value.low;
        if (!any_splittable(box)) {
            // Two neighbouring Reals at most in each input: its corners are all it holds.
            try_box_corners(box);
            return;
        }
        if (!best_ || bound > objective(best_->value) + tolerance()) queue_.push({bound, std::move(box)});
    }

    void try_box_corners(const Box& box) {
        std::vector<std::size_t> varying;
        for (std::size_t i = 0; i < inputs_; ++i)
            if (box.low[i] < box.high[i]) varying.push_back(i);
        for (std::size_t corner = 0; corner < (std::size_t{1} << varying.size()); ++corner) {
            std::vector<Real> point;
            for (std::size_t i = 0; i < inputs_; ++i) point.push_back(as_real(box.low[i]));
            for (std::size_t bit = 0; bit < varying.size(); ++bit)
                if ((corner >> bit & 1) != 0) point[varying[bit]] = as_real(box.high[varying[bit]]);
            try_point(point);
        }
    }

    const Chain& chain_;
    std::size_t link_;
    std::size_t result_slot_;
    double sign_;
    std::size_t evaluation_budget_;
    std::size_t inputs_;
    double tolerance_factor_;
    Box initial_;
    std::priority_queue<Queued> queue_;
    std::optional<Extreme> best_;
    std::size_t evaluations_ = 0;
    bool partial_ = false;
    bool ran_out_ = false;
};

// Whether an input under a zero guard that takes an earlier result may be
// zero: that result's range holds zero, or has no bound on its way there.
bool zero_inside(const Chain& chain, std::size_t result, const std::vector<ResultRange>& earlier) {
    const std::size_t link = chain.results()[result].link;
    for (const std::size_t needed : chain.links()[link].needs) {
        const Chain::Link& next = chain.links()[needed];
        for (std::size_t i = 0; i < next.inputs.size(); ++i) {
            const Chain::Source& source = next.inputs[i];
            if (source.from_value || next.calculation->inputs()[i].guard != formulas::Guard::must_not_be_zero) continue;
            for (std::size_t r = 0; r < earlier.size(); ++r) {
                if (chain.results()[r].slot != chain.slot_of(source)) continue;
                const ResultRange& range = earlier[r];
                if ((!range.low || range.low->value <= Real()) && (!range.high || range.high->value >= Real())) return true;
            }
        }
    }
    return false;
}

struct Searched {
    ResultRange range;
    bool ran_out;
};

// Both ends of result r, in slopes as many as the box needs.
template <std::size_t Slopes>
Searched searched(const Chain& chain, std::size_t r, const std::vector<InputValue>& values, std::size_t evaluation_budget,
                  bool zero_inside) {
    Search<Slopes> lowest(chain, r, values, -1, evaluation_budget, zero_inside);
    Search<Slopes> highest(chain, r, values, 1, evaluation_budget, zero_inside);
    Searched found{{lowest.run(), highest.run(), false}, false};
    found.ran_out = lowest.ran_out() || highest.ran_out();
    found.range.partial = lowest.partial() || highest.partial();
    return found;
}

// Where `give_up` is set, none once a search runs out of evaluations;
// otherwise a search that runs out has found no bound.
std::optional<std::vector<ResultRange>> searched_ranges(const Chain& chain, const std::vector<InputValue>& values,
                                                        std::size_t evaluation_budget, bool give_up) {
    std::vector<ResultRange> found;
    for (std::size_t r = 0; r < chain.results().size(); ++r) {
        const bool zero = zero_inside(chain, r, found);
        const bool few = chain.links()[chain.results()[r].link].values.size() <= few_inputs;
        auto range = few ? searched<few_inputs>(chain, r, values, evaluation_budget, zero)
                         : searched<max_inputs>(chain, r, values, evaluation_budget, zero);
        if (give_up && range.ran_out) return std::nullopt;
        found.push_back(std::move(range.range));
    }
    return found;
}

}  // namespace

std::vector<ResultRange> ranges(const Chain& chain, const std::vector<InputValue>& values) {
    return *searched_ranges(chain, values, full_evaluation_budget, false);
}

std::optional<std::vector<ResultRange>> ranges_within(const Chain& chain, const std::vector<InputValue>& values,
                                                      std::size_t evaluation_budget) {
    return searched_ranges(chain, values, evaluation_budget, true);
}

std::vector<ResultRange> ranges(const formulas::Calculation& calculation, const std::vector<InputValue>& inputs) {
    return ranges(Chain::of(calculation), inputs);
}

std::optional<std::vector<ResultRange>> ranges_within(const formulas::Calculation& calculation,
                                                      const std::vector<InputValue>& inputs,
                                                      std::size_t evaluation_budget) {
    return ranges_within(Chain::of(calculation), inputs, evaluation_budget);
}

}  // namespace korvanex::uncertainty
