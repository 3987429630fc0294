/*
 * Decides when batches of Monte Carlo trials have run long enough, by how much their figures still
 * differ from batch to batch. batch_trials sizes a batch; add_batch folds its figures into running
 * sums, which spreads, verdict and stable read without changing. No result counts as stable before
 * two batches.
 */
#include "uncertainty/stopping_rule.h"

#include <algorithm>
#include <cmath>

#include "uncertainty/significant.h"

namespace korvanex::uncertainty {

std::uint64_t batch_trials(double coverage) {
    constexpr std::uint64_t least_batch = 10'000;
    // 100/(1 − p) for a p written in decimal (0.9, 0.999) is a whole number
    // that binary rounding may lift just above itself: within a hair of a
    // whole number it is that number.
    const double needed = 100 / (1 - coverage);
    const double whole = std::round(needed);
    // For 0.95 this is 2,000, so the least batch of 10,000 wins below; 0.999 gives 100,000.
    const double j = std::fabs(needed - whole) <= 1e-9 * needed ? whole : std::ceil(needed);
    // The negated test also catches NaN, and the infinity from a coverage of 1, before a cast that
    // would be undefined.
    if (!(j < 1e18)) return ~std::uint64_t{0};
    return std::max(least_batch, static_cast<std::uint64_t>(j));
}

StoppingRule::StoppingRule(std::size_t results, int digits) : digits_(digits), running_(results) {}

void StoppingRule::add_batch(std::span<const std::optional<BatchFigures>> figures) {
    ++batches_;
    const double h = static_cast<double>(batches_);
    for (std::size_t r = 0; r < running_.size(); ++r) {
        Running& running = running_[r];
        if (!figures[r]) {
            // One gap bars the result for good, since h also counts the batches it has no figures
            // for.
            running.every_batch = false;
            continue;
        }
        const std::array<double, 4> values = {figures[r]->mean, figures[r]->sd, figures[r]->low, figures[r]->high};
        for (std::size_t i = 0; i < values.size(); ++i) {
            const double step = values[i] - running.mean[i];
            running.mean[i] += step / h;
            // Welford's update needs both the old and the new mean. Batches of 1 then 3 give mean
            // 2, squares 2 and, in spreads, sqrt(2 / 2) = 1.
            running.squares[i] += step * (values[i] - running.mean[i]);
        }
    }
}

std::optional<std::array<double, 4>> StoppingRule::spreads(std::size_t result) const {
    const Running& running = running_[result];
    if (batches_ < 2 || !running.every_batch) return std::nullopt;
    const double h = static_cast<double>(batches_);
    std::array<double, 4> s{};
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = std::sqrt(running.squares[i] / (h * (h - 1)));
    return s;
}

StoppingRule::Verdict StoppingRule::verdict(std::size_t result, double u) const {
    const double delta = numerical_tolerance(u, digits_);
    const auto s = spreads(result);
    return {delta, s && std::all_of(s->begin(), s->end(), [delta](double spread) { return 2 * spread <= delta; })};
}

bool StoppingRule::stable(std::span<const std::optional<double>> u) const {
    for (std::size_t r = 0; r < running_.size(); ++r)
        if (u[r] && !verdict(r, *u[r]).stable) return false;
    // With no u given the loop judges nothing, so the count is tested here too.
    return batches_ >= 2;
}

}  // namespace korvanex::uncertainty
