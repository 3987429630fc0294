/*
 * Sizes the batches of a Monte Carlo run and decides when their figures have settled. Each batch
 * is folded into a running mean and sum of squares per statistic, so no batch's figures are
 * stored. The spreads drawn from these are then held against a tolerance taken from the u the
 * caller passes in.
 */
#include "uncertainty/methods/stopping_rule.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "numbers/display.h"
#include "uncertainty/methods/significant.h"

namespace korvanex::uncertainty {

std::uint64_t batch_trials(double coverage) {
    constexpr std::uint64_t least_batch = 10'000;
    if (coverage <= 0.99) return least_batch;
    // In decimal, as p is written (0.999, not the binary value a little
    // below it, which would lift J by one): p = D/N, N = 10^n, and
    // J = ⌈100·N/(N − D)⌉. Above 0.99 p is 0.D, n ≤ 17, so that 100·N fits.
    const ExactDecimal decimal = shortest_decimal(coverage);
    std::uint64_t whole = 1;
    std::uint64_t part = 0;
    for (int place = 0; place < -decimal.before_point; ++place) whole *= 10;
    for (const char digit : decimal.digits) {
        whole *= 10;
        part = part * 10 + static_cast<unsigned>(digit - '0');
    }
    // Adding the divisor less one makes the division round up: 0.997 gives (100000 + 2) / 3 =
    // 33334.
    const std::uint64_t j = (100 * whole + (whole - part) - 1) / (whole - part);
    return std::max(least_batch, j);
}

StoppingRule::StoppingRule(std::size_t results, int digits) : digits_(digits), running_(results) {}

void StoppingRule::add_batch(std::span<const std::optional<BatchFigures>> figures) {
    ++batches_;
    const double h = static_cast<double>(batches_);
    for (std::size_t r = 0; r < running_.size(); ++r) {
        Running& running = running_[r];
        if (!figures[r]) {
            // Never set back, so one empty batch leaves the result without spreads for good; its
            // sums would no longer match the shared batch count.
            running.every_batch = false;
            continue;
        }
        const std::array<double, 4> values = {figures[r]->mean, figures[r]->sd, figures[r]->low, figures[r]->high};
        for (std::size_t i = 0; i < values.size(); ++i) {
            const double step = values[i] - running.mean[i];
            running.mean[i] += step / h;
            // Uses the mean before and after the update: 10 then 14 gives a step of 4, a mean of
            // 12 and squares of 4 × 2 = 8, hence a spread of √(8 / 2) = 2.
            running.squares[i] += step * (values[i] - running.mean[i]);
        }
    }
}

std::optional<std::array<double, 4>> StoppingRule::spreads(std::size_t result) const {
    const Running& running = running_[result];
    // With one batch h(h - 1) is 0, and the division would have no meaning.
    if (batches_ < 2 || !running.every_batch) return std::nullopt;
    const double h = static_cast<double>(batches_);
    std::array<double, 4> s{};
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = std::sqrt(running.squares[i] / (h * (h - 1)));
    return s;
}

StoppingRule::Verdict StoppingRule::verdict(std::size_t result, double u) const {
    const double delta = numerical_tolerance(u, digits_);
    const auto s = spreads(result);
    // Without spreads the verdict is not stable; a u of 0 gives a delta of 0, which only spreads
    // of 0 meet.
    return {delta, s && std::all_of(s->begin(), s->end(), [delta](double spread) { return 2 * spread <= delta; })};
}

bool StoppingRule::stable(std::span<const std::optional<double>> u) const {
    for (std::size_t r = 0; r < running_.size(); ++r)
        if (u[r] && !verdict(r, *u[r]).stable) return false;
    // Needed even when the loop finds nothing against stopping, as when no result has a u yet.
    return batches_ >= 2;
}

}  // namespace korvanex::uncertainty
