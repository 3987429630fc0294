/*
 * Turns trial numbers into sampled inputs, results, sortable keys and per-chunk summaries.
 * `run_chunks` takes its chunks block by block: `draw_values` fills the value slots, the block
 * program computes the results in place, each result becomes a key, and the block's summary is
 * joined to its chunk's. A failed trial travels as NaN among the values and as `failed_key` among
 * the keys. Working blocks are local to the call, and a chunk writes only its own stretch of keys
 * and its own summaries, so calls on different chunks can overlap.
 */
#include "uncertainty/methods/monte_carlo_trials.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "uncertainty/methods/vector_loops.h"

namespace korvanex::uncertainty {

namespace {

constexpr std::uint64_t chunk_size = MonteCarlo::chunk_trials;

// Chan, Golub and LeVeque's pairwise update.
Moments joined(const Moments& a, const Moments& b) {
    // An empty side returns the other unchanged, which also avoids 0/0 when both are empty.
    if (b.count == 0) return a;
    if (a.count == 0) return b;
    const double count = a.count + b.count;
    const double step = b.mean - a.mean;
    // Values 0, 2 give {2, 1, 2} and 4, 6 give {2, 5, 2}; the step is 4, so the mean is 1 + 4·2/4
    // = 3 and the squares 2 + 2 + 16·2·2/4 = 20.
    return {count, a.mean + step * b.count / count, a.squares + b.squares + step * step * a.count * b.count / count};
}

// Four running sums, one for each value in four, so that their additions
// overlap, added together in a fixed order; NaN (a failed trial) adds
// nothing.
template <class Term>
double sum_over(const double* values, std::size_t count, Term term) {
    std::array<double, 4> sums{};
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4)
        for (std::size_t lane = 0; lane < 4; ++lane)
            sums[lane] += std::isnan(values[i + lane]) ? 0 : term(values[i + lane]);
    // The tail goes to the first sum: of 10 values, the last two.
    for (; i < count; ++i) sums[0] += std::isnan(values[i]) ? 0 : term(values[i]);
    return (sums[0] + sums[1]) + (sums[2] + sums[3]);
}

// The key of a Real held in a double, NaN for a failed trial. A plain float's
// bits are its magnitude's key less the two binades below float's.
std::uint32_t order_key_of(double value) {
    if (std::isnan(value)) return failed_key;
    const float rounded = static_cast<float>(value);
    const std::uint32_t bits = __builtin_bit_cast(std::uint32_t, rounded);
    const std::uint32_t magnitude = bits & 0x7FFFFFFFu;
    // One unsigned comparison catches both ends, since small magnitudes wrap round: zero,
    // subnormals, the smallest normal and everything from 2^127 up take the general path. The
    // dereference there relies on the value already being a Real.
    if (magnitude - 0x00800001u >= 0x7F000000u - 0x00800001u) return order_key(*Real::exactly(value));
    constexpr std::uint32_t below_float = 2u << fraction_bits;
    // For 1.0 the magnitude is 0x3F800000, so the key is 0xC0800000; for -1.0 it is 0x3F800000,
    // below `zero_key`.
    return (bits >> 31) != 0 ? zero_key - (magnitude + below_float) : zero_key + magnitude + below_float;
}

}  // namespace

// The default `least` and `greatest` leave the other side's unchanged. Floating-point joins depend
// on their order, so callers must keep it fixed to get the same bits.
TrialSummary joined(const TrialSummary& a, const TrialSummary& b) {
    return {a.failed + b.failed, std::min(a.least, b.least), std::max(a.greatest, b.greatest),
            joined(a.moments, b.moments)};
}

TrialSummary summary_of(const double* values, const std::uint32_t* keys, std::size_t count) {
    TrialSummary summary;
    for (std::size_t i = 0; i < count; ++i) {
        if (keys[i] == failed_key) {
            ++summary.failed;
            continue;
        }
        summary.least = std::min(summary.least, keys[i]);
        summary.greatest = std::max(summary.greatest, keys[i]);
    }
    Moments& moments = summary.moments;
    moments.count = static_cast<double>(count - summary.failed);
    // Returns before dividing by zero when every trial failed.
    if (moments.count == 0) return summary;
    moments.mean = sum_over(values, count, [](double y) { return y; }) / moments.count;
    moments.squares = sum_over(values, count, [mean = moments.mean](double y) { return (y - mean) * (y - mean); });
    return summary;
}

KORVANEX_VECTOR_LOOPS void MonteCarlo::draw_values(std::vector<BlockProgram::Block>& blocks,
                                                  std::vector<BlockProgram::Block>& normals, std::uint64_t start,
                                                  std::size_t count) const {
    const std::size_t n = values_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const InputValue& value = values_[i];
        BlockProgram::Block& block = blocks[chain_.value_slot(i)];
        if (!value.is_uncertain()) {
            block.fill(value.nominal.to_double());
            continue;
        }
        // Its slot is filled from the correlation rows below.
        if (is_correlated_[i] != 0) continue;
        draw_block(value, stream_, start, n, i, block.data(), count);
        round_to_reals(block.data(), count);
    }
    if (correlated_.empty()) return;
    // Each correlated value's own standard normals first, then their sums.
    const InputValue standard{Spread::normal, Real(), Real(), Real(), Real(), *Real::exactly(1), Real()};
    // A row can use another row's normals, so all are drawn before any sum.
    for (const CorrelatedRow& row : correlated_)
        draw_block(standard, stream_, start, n, row.value, normals[row.value].data(), count);
    for (const CorrelatedRow& row : correlated_) {
        const double mean = values_[row.value].mean.to_double();
        const double sd = values_[row.value].sd.to_double();
        double* out = blocks[chain_.value_slot(row.value)].data();
        // The blocks are reused, and the terms are added on top.
        for (std::size_t lane = 0; lane < count; ++lane) out[lane] = 0;
        for (const auto& [value, factor] : row.terms) {
            const double* z = normals[value].data();
            for (std::size_t lane = 0; lane < count; ++lane) out[lane] += factor * z[lane];
        }
        // With mean 10, sd 2, factors 0.6 and 0.8 and normals 1 and 0.5, the sum is 1 and the
        // value 12.
        for (std::size_t lane = 0; lane < count; ++lane) out[lane] = mean + sd * out[lane];
        round_to_reals(out, count);
    }
}

KORVANEX_VECTOR_LOOPS void MonteCarlo::run_chunks(std::size_t first, std::size_t last) {
    constexpr std::size_t lanes = BlockProgram::lanes;
    std::vector<BlockProgram::Block> blocks = program_.blocks();
    std::vector<BlockProgram::Block> normals(correlated_.empty() ? 0 : values_.size());
    // The last chunk may be short: of 10000 trials, the third holds 1808.
    const std::uint64_t end = std::min<std::uint64_t>(last * chunk_size, trials_);
    for (std::uint64_t start = first * chunk_size; start < end; start += lanes) {
        const std::size_t chunk = static_cast<std::size_t>(start / chunk_size);
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(lanes, end - start));
        draw_values(blocks, normals, start, count);
        program_.run(blocks, count);
        for (std::size_t r = 0; r < results_.size(); ++r) {
            const BlockProgram::Block& block = blocks[results_[r]];
            std::uint32_t* keys = keys_[r].get() + start;
            for (std::size_t lane = 0; lane < count; ++lane) keys[lane] = order_key_of(block[lane]);
            TrialSummary& summary = summaries_[r][chunk];
            // A chunk's first block clears what its summary held; later blocks add to it in trial
            // order.
            if (start % chunk_size == 0) summary = {};
            summary = joined(summary, summary_of(block.data(), keys, count));
        }
    }
}

}  // namespace korvanex::uncertainty
