#include "uncertainty/monte_carlo.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "uncertainty/arithmetics.h"
#include "uncertainty/sampling.h"

namespace korvanex::uncertainty {

namespace {

constexpr std::uint64_t chunk_size = 4096;
constexpr std::uint32_t zero_key = 0x80000000;
constexpr int exponent_bias = 128;
constexpr int fraction_bits = 23;

// Least significant half first: two passes of 16 bits.
void sort_keys(std::vector<std::uint32_t>& keys) {
    constexpr std::size_t buckets = 1 << 16;
    std::vector<std::uint32_t> other(keys.size());
    for (int shift : {0, 16}) {
        std::vector<std::size_t> start(buckets + 1, 0);
        for (const std::uint32_t key : keys) ++start[((key >> shift) & 0xFFFF) + 1];
        for (std::size_t bucket = 1; bucket <= buckets; ++bucket) start[bucket] += start[bucket - 1];
        for (const std::uint32_t key : keys) other[start[(key >> shift) & 0xFFFF]++] = key;
        keys.swap(other);
    }
}

// JCGM 101, 7.7: q = pM, or the integer part of pM + 1/2; intervals
// [y(r), y(r + q)], counted from 1.
MonteCarloResult::Statistics statistics_of(const std::vector<Real>& sorted, double coverage) {
    const std::size_t m = sorted.size();
    double sum = 0;
    for (const Real value : sorted) sum += value.to_double();
    const double mean = sum / static_cast<double>(m);
    double squares = 0;
    for (const Real value : sorted) squares += (value.to_double() - mean) * (value.to_double() - mean);
    const double sd = m > 1 ? std::sqrt(squares / static_cast<double>(m - 1)) : 0;

    const double pm = coverage * static_cast<double>(m);
    std::size_t q = pm == std::floor(pm) ? static_cast<std::size_t>(pm) : static_cast<std::size_t>(std::floor(pm + 0.5));
    q = std::min(q, m - 1);
    const std::size_t rest = m - q;
    const std::size_t r = rest % 2 == 0 ? std::max<std::size_t>(rest / 2, 1) : (rest + 1) / 2;
    std::size_t shortest = 1;
    for (std::size_t start = 1; start + q <= m; ++start) {
        if (sorted[start + q - 1].to_double() - sorted[start - 1].to_double() <
            sorted[shortest + q - 1].to_double() - sorted[shortest - 1].to_double())
            shortest = start;
    }
    Histogram histogram{sorted.front(), sorted.back(), std::vector<std::uint64_t>(histogram_bins, 0)};
    const double low = sorted.front().to_double();
    const double width = sorted.back().to_double() - low;
    for (const Real value : sorted) {
        const double place = width > 0 ? (value.to_double() - low) / width * histogram_bins : 0;
        ++histogram.counts[std::min(static_cast<std::size_t>(place), histogram_bins - 1)];
    }
    return {mean, sd, sorted[r - 1], sorted[r + q - 1], sorted[shortest - 1], sorted[shortest + q - 1],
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
    const bool negative = key < zero_key;
    const std::uint32_t magnitude = negative ? zero_key - key : key - zero_key;
    const int exponent = static_cast<int>(magnitude >> fraction_bits) - exponent_bias;
    const std::uint32_t significand = (magnitude & ((1u << fraction_bits) - 1)) | (1u << fraction_bits);
    const double value = std::ldexp(static_cast<double>(significand), exponent - fraction_bits - 1);
    return *Real::exactly(negative ? -value : value);
}

MonteCarlo::MonteCarlo(const formulas::Calculation& calculation, std::vector<InputValue> inputs,
                       std::uint64_t trials, std::uint64_t seed)
    : calculation_(calculation),
      inputs_(std::move(inputs)),
      trials_(trials),
      seed_(seed),
      chunk_count_(static_cast<std::size_t>((trials + chunk_size - 1) / chunk_size)) {
    for (const formulas::StepFacts& step : calculation.steps())
        if (!step.name.empty()) results_.push_back(step.quantity);
    keys_.assign(results_.size(), std::vector<std::uint32_t>(static_cast<std::size_t>(trials)));
}

void MonteCarlo::run_chunks(std::size_t first, std::size_t last) {
    const std::size_t inputs = inputs_.size();
    std::vector<Real> values(calculation_.quantity_count());
    for (std::uint64_t trial = first * chunk_size; trial < std::min<std::uint64_t>(last * chunk_size, trials_);
         ++trial) {
        bool drawn_well = true;
        for (std::size_t i = 0; i < inputs; ++i) {
            const InputValue& input = inputs_[i];
            Real value = input.nominal;
            if (input.is_uncertain()) {
                const double u = open_unit(random_bits(seed_, trial * inputs + i));
                const std::optional<Real> real = Real::rounded(drawn(input, u)).value();
                drawn_well &= real.has_value();
                value = real.value_or(Real());
            }
            values[calculation_.inputs()[i].quantity.index()] = value;
        }
        TrialArithmetic arithmetic;
        const bool worked =
            drawn_well && calculation_.evaluate(arithmetic, std::span<Real>(values)) == formulas::Outcome::worked;
        for (std::size_t r = 0; r < results_.size(); ++r)
            keys_[r][static_cast<std::size_t>(trial)] = worked ? order_key(values[results_[r].index()]) : failed_key;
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
            std::vector<Real> sorted;
            sorted.reserve(keys.size());
            for (const std::uint32_t key : keys) sorted.push_back(from_order_key(key));
            result.statistics = statistics_of(sorted, coverage);
        }
        found.push_back(std::move(result));
    }
    return found;
}

}  // namespace korvanex::uncertainty
