#include "uncertainty/methods/range.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <queue>
#include <tuple>

#include "uncertainty/methods/arithmetics.h"
#include "uncertainty/methods/range_evaluation.h"

namespace korvanex::uncertainty {

namespace {

using formulas::StepFacts;

// Enough for every calculation here to close its gap many times over; a
// search that runs out says how far it got.
constexpr std::size_t full_evaluation_budget = 20000;
// The initial box's corners are tried at once while they are few.
constexpr std::size_t most_corners_tried = 256;

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double smallest_real = 0x1p-128;

struct Box {
    std::vector<double> low;
    std::vector<double> high;
};

// What a search for one end gives: the end and where it is reached, none
// where the result grows without bound; and where the search ran out
// first, the bound it could show.
struct Found {
    std::optional<Extreme> end;
    std::optional<double> limit;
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

// The values of the link's box that go as they are into an input that
// must not be zero, one bit each.
std::uint32_t guarded_values(const Chain& chain, std::size_t link) {
    const std::vector<std::size_t>& values = chain.links()[link].values;
    std::uint32_t guarded = 0;
    for (const std::size_t needed : chain.links()[link].needs) {
        const Chain::Link& next = chain.links()[needed];
        for (std::size_t i = 0; i < next.inputs.size(); ++i) {
            const Chain::Source& source = next.inputs[i];
            if (!source.from_value || next.calculation->inputs()[i].guard != formulas::Guard::must_not_be_zero) continue;
            guarded |= std::uint32_t{1} << (std::find(values.begin(), values.end(), source.index) - values.begin());
        }
    }
    return guarded;
}

// A search over the box of the values a result depends on, at most
// max_inputs of them.
class Search {
public:
    // `zero_inside`: an input under a zero guard takes an earlier result
    // that is zero somewhere in the box.
    Search(const Chain& chain, std::size_t result, const std::vector<InputValue>& values, double sign,
           std::size_t evaluation_budget, bool zero_inside)
        : target_{&chain, chain.results()[result].link, chain.results()[result].slot},
          sign_(sign),
          evaluation_budget_(evaluation_budget),
          inputs_(chain.links()[target_.link].values.size()),
          tolerance_factor_(static_cast<double>(operation_count(chain, target_.link) + 2) * 0x1p-23),
          guarded_(guarded_values(chain, target_.link)),
          partial_(zero_inside) {
        for (const std::size_t value : chain.links()[target_.link].values) {
            initial_.low.push_back(as_double(values[value].low));
            initial_.high.push_back(as_double(values[value].high));
            nominal_.push_back(values[value].nominal);
        }
    }

    Found run() {
        const std::vector<Box> parts = parts_without_guarded_zeros();
        try_corners();
        try_point(nominal_);
        // Whether the result grows without bound toward a guarded zero is
        // asked of the whole box, the zero in it.
        if (holds_a_guarded_zero()) {
            const Enclosure whole = enclose(initial_);
            unbounded_ = !whole.failed && whole.unbounded();
        }
        for (const Box& part : parts)
            if (!unbounded_) consider(part, enclose(part));
        while (!unbounded_ && !settled()) {
            if (evaluations_ >= evaluation_budget_) {
                ran_out_ = true;
                break;
            }
            const Queued queued = queue_.top();
            queue_.pop();
            split(queued);
        }
        if (!unbounded_) unbounded_ = grows_toward_a_guarded_zero();
        if (unbounded_) return {};
        if (ran_out_) return {best_, sign_ * queue_.top().bound};
        return {best_, std::nullopt};
    }

    bool partial() const { return partial_; }
    // Whether the search stopped for want of evaluations rather than with
    // its answer.
    bool ran_out() const { return ran_out_; }

private:
    struct Enclosure {
        bool failed = false;
        bool may_fail = false;
        // The result passes every bound on the side searched...
        bool result_unbounded = false;
        // ...and no other step fails over a region where it does not, so the
        // calculation has those results.
        bool others_work = false;
        // The result's value over the box, and its slope by each input.
        Interval value;
        std::array<Interval, max_inputs> slope{};

        bool unbounded() const { return result_unbounded && others_work; }
    };

    struct Queued {
        double bound;
        Box box;
        std::uint32_t moving;  // the inputs the result moves with over it, one bit each
        bool may_fail;
        friend bool operator<(const Queued& a, const Queued& b) { return a.bound < b.bound; }
    };

    struct Halves {
        Box lower;
        Box upper;
        Enclosure lower_enclosure;
        Enclosure upper_enclosure;
    };

    double objective(Real value) const { return sign_ * as_double(value); }
    double tolerance() const { return best_ ? std::fabs(as_double(best_->value)) * tolerance_factor_ + 0x1p-126 : 0; }
    // The most a box's result may reach, in the direction searched.
    double bound_of(const Enclosure& enclosure) const {
        if (enclosure.failed) return -infinity;
        return sign_ > 0 ? enclosure.value.high : -enclosure.value.low;
    }

    // No part of the box left can hold a value beyond the best one reached.
    bool settled() const {
        return queue_.empty() || (best_ && queue_.top().bound <= objective(best_->value) + tolerance());
    }

    // An input that must not be zero has no result at zero alone: the Reals
    // either side of it are the parts of the box to search, so that their
    // ends are reached as any other.
    std::vector<Box> parts_without_guarded_zeros() {
        std::vector<Box> parts{initial_};
        for (std::size_t i = 0; i < inputs_; ++i) {
            if (!holds_guarded_zero(i)) continue;
            partial_ = true;
            std::vector<Box> sides;
            for (const Box& part : parts) {
                if (part.low[i] < 0) {
                    sides.push_back(part);
                    sides.back().high[i] = -smallest_real;
                }
                if (part.high[i] > 0) {
                    sides.push_back(part);
                    sides.back().low[i] = smallest_real;
                }
            }
            parts = std::move(sides);
        }
        return parts;
    }

    bool holds_a_guarded_zero() const {
        for (std::size_t i = 0; i < inputs_; ++i)
            if (holds_guarded_zero(i)) return true;
        return false;
    }

    bool holds_guarded_zero(std::size_t input) const {
        return (guarded_ >> input & 1) != 0 && initial_.low[input] <= 0 && initial_.high[input] >= 0;
    }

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
        const BoxEvaluation found = evaluated_over(target_, box.low, box.high);
        if (found.failed) return {true, true, false, false, {}, {}};
        return {false, found.may_fail, sign_ > 0 ? found.unbounded_above : found.unbounded_below, found.others_work,
                found.value, found.slope};
    }

    // An end reached beside a guarded zero, where the Reals next to it
    // overflow, may be where the result grows without bound toward it: that
    // is asked of the line from the end to the zero.
    bool grows_toward_a_guarded_zero() {
        if (!best_) return false;
        for (std::size_t i = 0; i < inputs_; ++i) {
            if (!holds_guarded_zero(i)) continue;
            Box toward{as_doubles(best_->at), as_doubles(best_->at)};
            (toward.low[i] > 0 ? toward.low[i] : toward.high[i]) = 0;
            const Enclosure enclosure = enclose(toward);
            if (!enclosure.failed && enclosure.unbounded()) return true;
        }
        return false;
    }

    static std::vector<double> as_doubles(const std::vector<Real>& point) {
        std::vector<double> values;
        for (const Real value : point) values.push_back(as_double(value));
        return values;
    }

    void try_point(const std::vector<Real>& point) {
        const std::optional<Real> value = evaluated_at(target_, point);
        if (!value) {
            partial_ = true;
            return;
        }
        if (!best_ || objective(*value) > objective(best_->value)) best_ = Extreme{*value, point};
    }

    std::vector<Real> midpoint(const Box& box) const {
        std::vector<Real> point;
        for (std::size_t i = 0; i < inputs_; ++i) point.push_back(middle(box.low[i], box.high[i]));
        return point;
    }

    bool rising(const Interval& slope) const { return sign_ > 0 ? slope.low >= 0 : slope.high <= 0; }
    bool falling(const Interval& slope) const { return sign_ > 0 ? slope.high <= 0 : slope.low >= 0; }

    // The end of each input where the slope says the extreme lies, the
    // middle of the others.
    std::vector<Real> toward_extreme(const Box& box, const Enclosure& result) const {
        std::vector<Real> point = midpoint(box);
        for (std::size_t i = 0; i < inputs_; ++i) {
            const bool up = rising(result.slope[i]);
            const bool down = falling(result.slope[i]);
            if (up != down) point[i] = as_real(up ? box.high[i] : box.low[i]);
        }
        return point;
    }

    // Where the result keeps rising (or falling) with an input throughout
    // the box, its extreme lies at that end.
    bool narrow_to_monotone_ends(Box& box, const Enclosure& result) const {
        bool narrowed = false;
        for (std::size_t i = 0; i < inputs_; ++i) {
            if (box.low[i] == box.high[i]) continue;
            if (rising(result.slope[i])) box.low[i] = box.high[i];
            else if (falling(result.slope[i])) box.high[i] = box.low[i];
            else continue;
            narrowed = true;
        }
        return narrowed;
    }

    bool splittable(const Box& box, std::size_t i) const {
        const double mid = as_double(middle(box.low[i], box.high[i]));
        return box.low[i] < mid && mid < box.high[i];
    }

    // The inputs the result moves with: splitting one it does not move with
    // cannot narrow it.
    std::uint32_t moving(const Box& box, const Enclosure& result) const {
        std::uint32_t inputs = 0;
        for (std::size_t i = 0; i < inputs_; ++i)
            if (!result.slope[i].is_zero() && splittable(box, i)) inputs |= std::uint32_t{1} << i;
        return inputs;
    }

    // The widest of the inputs the result moves with, as a share of its
    // bounds.
    std::size_t widest(const Box& box, std::uint32_t moving) const {
        std::size_t widest = 0;
        double widest_share = -1;
        for (std::size_t i = 0; i < inputs_; ++i) {
            if ((moving >> i & 1) == 0) continue;
            const double share = (box.high[i] - box.low[i]) / (initial_.high[i] - initial_.low[i]);
            if (share > widest_share) {
                widest = i;
                widest_share = share;
            }
        }
        return widest;
    }

    Halves halves(const Box& box, std::size_t input) {
        const double mid = as_double(middle(box.low[input], box.high[input]));
        Halves two{box, box, {}, {}};
        two.lower.high[input] = mid;
        two.upper.low[input] = mid;
        two.lower_enclosure = enclose(two.lower);
        two.upper_enclosure = enclose(two.upper);
        return two;
    }

    // How far two halves leave the search from its end: how many of them,
    // still to be searched, may fail (where no slope narrows a box), then
    // the larger bound of the two, then the smaller.
    std::tuple<int, double, double> remains(const Halves& two) const {
        const auto open_and_failing = [this](const Enclosure& half) {
            return half.may_fail && !half.failed && (!best_ || bound_of(half) > objective(best_->value) + tolerance());
        };
        const double lower = bound_of(two.lower_enclosure);
        const double upper = bound_of(two.upper_enclosure);
        return {int{open_and_failing(two.lower_enclosure)} + int{open_and_failing(two.upper_enclosure)},
                std::max(lower, upper), std::min(lower, upper)};
    }

    // A box that does not fail is split along its widest input. Where it
    // may fail its slopes say little, so each input is tried, and the split
    // that leaves the least to search is taken.
    void split(const Queued& queued) {
        const std::size_t widest_input = widest(queued.box, queued.moving);
        std::optional<Halves> chosen;
        for (std::size_t i = 0; i < inputs_; ++i) {
            if ((queued.moving >> i & 1) == 0 || (!queued.may_fail && i != widest_input)) continue;
            Halves two = halves(queued.box, i);
            if (!chosen || remains(two) < remains(*chosen)) chosen = std::move(two);
        }
        consider(std::move(chosen->lower), chosen->lower_enclosure);
        if (!unbounded_) consider(std::move(chosen->upper), chosen->upper_enclosure);
    }

    void consider(Box box, Enclosure enclosure) {
        while (!enclosure.failed && !enclosure.may_fail && narrow_to_monotone_ends(box, enclosure))
            enclosure = enclose(box);
        if (enclosure.failed) {
            partial_ = true;
            return;
        }
        if (enclosure.unbounded()) {
            // It grows without bound toward a value it has no result for.
            unbounded_ = true;
            partial_ = true;
            return;
        }
        try_point(midpoint(box));
        // A box that may fail is not narrowed, but its point where the slopes
        // lead may still be tried.
        if (enclosure.may_fail) try_point(toward_extreme(box, enclosure));
        const std::uint32_t moving_inputs = moving(box, enclosure);
        if (moving_inputs == 0) {
            // Two neighbouring Reals at most in each input it moves with: its
            // corners give every value it holds.
            try_box_corners(box);
            return;
        }
        const double bound = bound_of(enclosure);
        if (!best_ || bound > objective(best_->value) + tolerance())
            queue_.push({bound, std::move(box), moving_inputs, enclosure.may_fail});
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

    RangeTarget target_;
    double sign_;
    std::size_t evaluation_budget_;
    std::size_t inputs_;
    double tolerance_factor_;
    std::uint32_t guarded_;  // the inputs of the box, one bit each
    Box initial_;
    std::vector<Real> nominal_;
    std::priority_queue<Queued> queue_;
    std::optional<Extreme> best_;
    std::size_t evaluations_ = 0;
    bool partial_;
    bool unbounded_ = false;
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

// Both ends of result r.
Searched searched(const Chain& chain, std::size_t r, const std::vector<InputValue>& values, std::size_t evaluation_budget,
                  bool zero_inside) {
    Search lowest(chain, r, values, -1, evaluation_budget, zero_inside);
    Search highest(chain, r, values, 1, evaluation_budget, zero_inside);
    const Found low = lowest.run();
    const Found high = highest.run();
    Searched found{{}, lowest.ran_out() || highest.ran_out()};
    found.range.low = low.end;
    found.range.high = high.end;
    found.range.low_limit = low.limit;
    found.range.high_limit = high.limit;
    found.range.partial = lowest.partial() || highest.partial();
    return found;
}

// Where `give_up` is set, none once a search runs out of evaluations;
// otherwise a search that runs out gives what it reached and its limit.
std::optional<std::vector<ResultRange>> searched_ranges(const Chain& chain, const std::vector<InputValue>& values,
                                                        std::size_t evaluation_budget, bool give_up) {
    std::vector<ResultRange> found;
    for (std::size_t r = 0; r < chain.results().size(); ++r) {
        const bool zero = zero_inside(chain, r, found);
        Searched range = searched(chain, r, values, evaluation_budget, zero);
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
