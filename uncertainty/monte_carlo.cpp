#include "uncertainty/monte_carlo.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "uncertainty/arithmetics.h"
#include "uncertainty/sampling.h"
#include "uncertainty/vector_loops.h"

namespace korvanex::uncertainty {

namespace {

constexpr std::uint64_t chunk_size = 4096;

// A double that holds a Real, as a Real.
Real real_of(double value) { return *Real::rounded(value).value(); }
constexpr std::uint32_t zero_key = 0x80000000;
constexpr int exponent_bias = 128;
constexpr int fraction_bits = 23;

// Least significant digit first, three passes of 11 bits; a pass that would
// move nothing (every key has the same digit) is left out.
void sort_keys(std::vector<std::uint32_t>& keys) {
    constexpr int digit_bits = 11;
    constexpr std::size_t buckets = std::size_t{1} << digit_bits;
    std::vector<std::uint32_t> other(keys.size());
    for (int shift = 0; shift < 32; shift += digit_bits) {
        std::array<std::size_t, buckets + 1> start{};
        for (const std::uint32_t key : keys) ++start[((key >> shift) & (buckets - 1)) + 1];
        if (std::find(start.begin(), start.end(), keys.size()) != start.end()) continue;
        for (std::size_t bucket = 1; bucket <= buckets; ++bucket) start[bucket] += start[bucket - 1];
        for (const std::uint32_t key : keys) other[start[(key >> shift) & (buckets - 1)]++] = key;
        keys.swap(other);
    }
}

// JCGM 101, 7.7: q = pM, or the integer part of pM + 1/2; the intervals
// [y(r), y(r + q)], counted from 1.
MonteCarloResult::Statistics statistics_of(const std::vector<double>& sorted, double coverage) {
    const std::size_t m = sorted.size();
    double sum = 0;
    for (const double value : sorted) sum += value;
    const double mean = sum / static_cast<double>(m);
    double squares = 0;
    for (const double value : sorted) squares += (value - mean) * (value - mean);
    const double sd = m > 1 ? std::sqrt(squares / static_cast<double>(m - 1)) : 0;

    const double pm = coverage * static_cast<double>(m);
    std::size_t q = pm == std::floor(pm) ? static_cast<std::size_t>(pm) : static_cast<std::size_t>(std::floor(pm + 0.5));
    q = std::min(q, m - 1);
    const std::size_t rest = m - q;
    const std::size_t r = rest % 2 == 0 ? std::max<std::size_t>(rest / 2, 1) : (rest + 1) / 2;
    std::size_t shortest = 1;
    double shortest_width = sorted[q] - sorted[0];
    for (std::size_t start = 2; start + q <= m; ++start) {
        const double width = sorted[start + q - 1] - sorted[start - 1];
        if (width < shortest_width) {
            shortest = start;
            shortest_width = width;
        }
    }
    const double low = sorted.front();
    const double width = sorted.back() - low;
    const double per_bin = width > 0 ? static_cast<double>(histogram_bins) / width : 0;
    Histogram histogram{real_of(low), real_of(sorted.back()), std::vector<std::uint64_t>(histogram_bins, 0)};
    for (const double value : sorted)
        ++histogram.counts[std::min(static_cast<std::size_t>((value - low) * per_bin), histogram_bins - 1)];
    return {mean,
            sd,
            real_of(sorted[r - 1]),
            real_of(sorted[r + q - 1]),
            real_of(sorted[shortest - 1]),
            real_of(sorted[shortest + q - 1]),
            std::move(histogram)};
}

}  // namespace

std::uint32_t order_key(Real value) {
    if (is_zero(value)) return zero_key;
    const Real::Parts parts = value.parts();
    const std::uint32_t magnitude = static_cast<std::uint32_t>(parts.exponent + exponent_bias) << fraction_bits |
                                    (parts.significand & ((1u << fraction_bits) - 1));
    return parts.negative ? zero_key - magnitude : zero_key + magnitude;
}

Real from_order_key(std::uint32_t key) {
    if (key == zero_key) return Real();
    // A plain float's bits, as order_key_of reads them.
    const bool positive = key > zero_key;
    const std::uint32_t plain = (positive ? key - zero_key : zero_key - key) - (2u << fraction_bits);
    if (plain - 0x00800001u < 0x7F000000u - 0x00800001u) {
        const float value = __builtin_bit_cast(float, plain | (positive ? 0u : 0x80000000u));
        return *Real::rounded(static_cast<double>(value)).value();
    }
    const bool negative = key < zero_key;
    const std::uint32_t magnitude = negative ? zero_key - key : key - zero_key;
    const int exponent = static_cast<int>(magnitude >> fraction_bits) - exponent_bias;
    const std::uint32_t significand = (magnitude & ((1u << fraction_bits) - 1)) | (1u << fraction_bits);
    const double value = std::ldexp(static_cast<double>(significand), exponent - fraction_bits - 1);
    return *Real::exactly(negative ? -value : value);
}

namespace {

// The key of a Real held in a double, NaN for a failed trial. A plain float's
// bits are its magnitude's key less the two binades below float's.
std::uint32_t order_key_of(double value) {
    if (std::isnan(value)) return failed_key;
    const float rounded = static_cast<float>(value);
    const std::uint32_t bits = __builtin_bit_cast(std::uint32_t, rounded);
    const std::uint32_t magnitude = bits & 0x7FFFFFFFu;
    if (magnitude - 0x00800001u >= 0x7F000000u - 0x00800001u) return order_key(*Real::exactly(value));
    constexpr std::uint32_t below_float = 2u << fraction_bits;
    return (bits >> 31) != 0 ? zero_key - (magnitude + below_float) : zero_key + magnitude + below_float;
}

}  // namespace

MonteCarlo::MonteCarlo(const formulas::Calculation& calculation, std::vector<InputValue> inputs,
                       std::uint64_t trials, std::uint64_t seed)
    : calculation_(calculation),
      program_(calculation),
      inputs_(std::move(inputs)),
      trials_(trials),
      stream_(seed),
      chunk_count_(static_cast<std::size_t>((trials + chunk_size - 1) / chunk_size)) {
    for (const formulas::StepFacts& step : calculation.steps())
        if (!step.name.empty()) results_.push_back(step.quantity);
    keys_.assign(results_.size(), std::vector<std::uint32_t>(static_cast<std::size_t>(trials)));
}

KORVANEX_VECTOR_LOOPS void MonteCarlo::run_chunks(std::size_t first, std::size_t last) {
    constexpr std::size_t lanes = BatchProgram::lanes;
    const std::size_t inputs = inputs_.size();
    std::vector<BatchProgram::Block> blocks = program_.blocks();
    const std::uint64_t end = std::min<std::uint64_t>(last * chunk_size, trials_);
    for (std::uint64_t start = first * chunk_size; start < end; start += lanes) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(lanes, end - start));
        for (std::size_t i = 0; i < inputs; ++i) {
            const InputValue& input = inputs_[i];
            BatchProgram::Block& block = blocks[calculation_.inputs()[i].quantity.index()];
            if (!input.is_uncertain()) {
                block.fill(input.nominal.to_double());
                continue;
            }
            stream_.uniforms(block.data(), count, start * inputs + i, inputs);
            draw_block(input, block.data(), count);
            round_to_reals(block.data(), count);
        }
        program_.run(blocks, count);
        for (std::size_t r = 0; r < results_.size(); ++r) {
            const BatchProgram::Block& block = blocks[results_[r].index()];
            std::uint32_t* keys = keys_[r].data() + start;
            for (std::size_t lane = 0; lane < count; ++lane) keys[lane] = order_key_of(block[lane]);
        }
    }
}

std::vector<MonteCarloResult> MonteCarlo::results(double coverage) const {
    std::vector<MonteCarloResult> found;
    for (const std::vector<std::uint32_t>& all : keys_) {
        std::vector<std::uint32_t> keys;
        keys.reserve(all.size());
        for (const std::uint32_t key : all)
            if (key != failed_key) keys.push_back(key);
        MonteCarloResult result;
        result.failed = all.size() - keys.size();
        if (!keys.empty()) {
            sort_keys(keys);
            std::vector<double> sorted(keys.size());
            std::transform(keys.begin(), keys.end(), sorted.begin(),
                           [](std::uint32_t key) { return from_order_key(key).to_double(); });
            result.statistics = statistics_of(sorted, coverage);
        }
        found.push_back(std::move(result));
    }
    return found;
}

}  // namespace korvanex::uncertainty
