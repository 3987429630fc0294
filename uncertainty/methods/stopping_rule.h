#pragma once
// When an adaptive Monte Carlo run may stop (JCGM 101 7.9.4): the trials
// run in batches of M, and after each batch h ≥ 2 every result's mean y,
// standard deviation u(y) and coverage interval's ends y_low and y_high
// are taken over each batch alone. The spread of each of the four over the
// h batches, s with s² = Σ(v⁽ʳ⁾ − v̄)²/(h(h − 1)), is the standard deviation
// of its average; the run is stable when twice each s is at most the
// numerical tolerance δ of u(y) over all h·M trials, for every result.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace korvanex::uncertainty {

// The significant digits of u(y) taken as meaningful: 1 or 2.
inline constexpr int default_digits = 2;

// M = max(J, 10⁴), J the least integer ≥ 100/(1 − p): enough trials in a
// batch for its coverage interval's ends to be order statistics apart.
std::uint64_t batch_trials(double coverage);

// One batch's figures for one result, of its trials that worked.
struct BatchFigures {
    double mean;
    double sd;
    double low;
    double high;
};

class StoppingRule {
public:
    StoppingRule(std::size_t results, int digits);

    // The next batch: each result's figures, none where no trial of the
    // batch worked.
    void add_batch(std::span<const std::optional<BatchFigures>> figures);
    std::uint64_t batches() const { return batches_; }

    // s of the mean, the sd and the two ends, in that order; none before the
    // second batch or where a batch had no figures.
    std::optional<std::array<double, 4>> spreads(std::size_t result) const;

    struct Verdict {
        double delta;  // from u(y) of every trial so far
        bool stable;
    };
    // With u(y) of every trial so far for the result.
    Verdict verdict(std::size_t result, double u) const;
    // Every result with a trial that worked is stable; `u` for each result,
    // none where no trial has worked yet (such a result holds nothing back).
    bool stable(std::span<const std::optional<double>> u) const;

private:
    // The mean and the sum of squares about it of each statistic's batch
    // values, updated as Welford does.
    struct Running {
        std::array<double, 4> mean{};
        std::array<double, 4> squares{};
        bool every_batch = true;  // each batch so far had figures
    };
    int digits_;
    std::uint64_t batches_ = 0;
    std::vector<Running> running_;
};

}  // namespace korvanex::uncertainty
