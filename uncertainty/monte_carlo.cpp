/*
 * Draws random inputs for many trials, works the calculation out for batches of them, and turns
 * the outcomes into means, deviations, intervals and histograms. run_chunks stores one 32-bit key
 * per trial and named result in keys_; once all chunks have run, results drops the failed keys,
 * sorts the rest and reads the statistics from the sorted values. Keys compare as integers in the
 * order of the numbers they stand for, so an integer sort is enough. The statistics are split in
 * parts of fixed size, which keeps the figures the same whatever the number of threads.
 */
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
// The key of zero lies in the middle of the unsigned range: negative values get smaller keys,
// positive ones larger.
constexpr std::uint32_t zero_key = 0x80000000;
constexpr int exponent_bias = 128;
constexpr int fraction_bits = 23;

// The parts the statistics are worked out in, whatever the threads.
constexpr std::size_t part_size = std::size_t{1} << 16;

// Rounds up, so a short last part counts: 65536 values make 1 part, 65537 make 2, none make 0.
std::size_t parts_of(std::size_t count) { return (count + part_size - 1) / part_size; }

struct Part {
    std::size_t from;
    std::size_t to;
};
Part part(std::size_t index, std::size_t count) { return {index * part_size, std::min(count, (index + 1) * part_size)}; }

// Least significant digit first, four passes of 8 bits, each part of the
// keys counted and moved on its own; a pass that would move nothing (every
// key has the same digit) is left out. The order is the same whoever sorts.
void sort_keys(std::vector<std::uint32_t>& keys, const ParallelFor& parallel) {
    constexpr std::size_t buckets = 256;
    const std::size_t parts = parts_of(keys.size());
    std::vector<std::uint32_t> other(keys.size());
    std::vector<std::array<std::size_t, buckets>> place(parts);
    for (int shift = 0; shift < 32; shift += 8) {
        const auto digit = [shift](std::uint32_t key) { return (key >> shift) & (buckets - 1); };
        parallel(parts, [&](std::size_t p) {
            place[p].fill(0);
            const Part range = part(p, keys.size());
            for (std::size_t i = range.from; i < range.to; ++i) ++place[p][digit(keys[i])];
        });
        // Turns the counts into starting slots, digit by digit and, within a digit, part by part.
        // If part 0 has two keys of digit 0 and one of digit 1, and part 1 one of each, digit 0
        // starts at 0 and 2, digit 1 at 3 and 4. The slots don't overlap, so parts can move keys
        // at once, and keys of equal digit keep their order, which the later passes rely on.
        std::size_t start = 0;
        bool one_bucket = false;
        for (std::size_t bucket = 0; bucket < buckets; ++bucket) {
            std::size_t in_bucket = 0;
            for (std::size_t p = 0; p < parts; ++p) {
                const std::size_t count = place[p][bucket];
                place[p][bucket] = start;
                start += count;
                in_bucket += count;
            }
            one_bucket |= in_bucket == keys.size();
        }
        // The keys stay where they are; a swap here would bring in other, which this pass has not
        // filled.
        if (one_bucket) continue;
        parallel(parts, [&](std::size_t p) {
            const Part range = part(p, keys.size());
            for (std::size_t i = range.from; i < range.to; ++i) other[place[p][digit(keys[i])]++] = keys[i];
        });
        keys.swap(other);
    }
}

// The value of a key, as a double.
inline double value_of(std::uint32_t key) {
    // A plain float's bits, as order_key_of reads them.
    const bool positive = key > zero_key;
    // Undoes order_key_of: 0xC0800000 less zero_key is 0x40800000, and less the two binades
    // 0x3F800000, the bits of 1.0. A magnitude below two binades wraps round to a huge number,
    // which the single unsigned comparison below turns away together with those above the range;
    // from_order_key then decodes them.
    const std::uint32_t plain = (positive ? key - zero_key : zero_key - key) - (2u << fraction_bits);
    if (key != zero_key && plain - 0x00800001u < 0x7F000000u - 0x00800001u)
        return static_cast<double>(__builtin_bit_cast(float, plain | (positive ? 0u : 0x80000000u)));
    return from_order_key(key).to_double();
}

// The keys, decoded as they are read, of the trials that worked in order.
class SortedValues {
public:
    explicit SortedValues(const std::vector<std::uint32_t>& keys) : keys_(keys) {}
    std::size_t size() const { return keys_.size(); }
    double operator[](std::size_t i) const { return value_of(keys_[i]); }
    double front() const { return value_of(keys_.front()); }
    double back() const { return value_of(keys_.back()); }

private:
    const std::vector<std::uint32_t>& keys_;
};

// The sum of f over the values, part by part, the parts' sums added in order.
template <class Term>
double sum_in_parts(const SortedValues& sorted, const ParallelFor& parallel, Term term) {
    // Rounding makes a floating sum depend on the order of adding, so that order is fixed by the
    // parts and not by which thread ends first.
    std::vector<double> sums(parts_of(sorted.size()), 0.0);
    parallel(sums.size(), [&](std::size_t p) {
        const Part range = part(p, sorted.size());
        double sum = 0;
        for (std::size_t i = range.from; i < range.to; ++i) sum += term(sorted[i]);
        sums[p] = sum;
    });
    double total = 0;
    for (const double sum : sums) total += sum;
    return total;
}

// The first of the narrowest intervals [y(r), y(r + q)].
std::size_t shortest_start(const SortedValues& sorted, std::size_t q, const ParallelFor& parallel) {
    // q must be less than the size, as statistics_of ensures, or there would be no start and best
    // would be empty.
    const std::size_t starts = sorted.size() - q;
    std::vector<std::pair<double, std::size_t>> best(parts_of(starts));
    parallel(best.size(), [&](std::size_t p) {
        const Part range = part(p, starts);
        best[p] = {sorted[range.from + q] - sorted[range.from], range.from};
        for (std::size_t i = range.from + 1; i < range.to; ++i) {
            const double width = sorted[i + q] - sorted[i];
            if (width < best[p].first) best[p] = {width, i};
        }
    });
    return std::min_element(best.begin(), best.end(), [](const auto& a, const auto& b) { return a.first < b.first; })
        ->second;
}

Histogram histogram_of(const SortedValues& sorted, const ParallelFor& parallel) {
    const double low = sorted.front();
    const double width = sorted.back() - low;
    // When all values are equal the factor is 0 and they fall in bin 0, with no division by zero.
    const double per_bin = width > 0 ? static_cast<double>(histogram_bins) / width : 0;
    std::vector<std::array<std::uint64_t, histogram_bins>> counts(parts_of(sorted.size()));
    parallel(counts.size(), [&](std::size_t p) {
        counts[p].fill(0);
        const Part range = part(p, sorted.size());
        // The largest value can work out at histogram_bins, one past the last bin, so it is held
        // to the last one.
        for (std::size_t i = range.from; i < range.to; ++i)
            ++counts[p][std::min(static_cast<std::size_t>((sorted[i] - low) * per_bin), histogram_bins - 1)];
    });
    Histogram histogram{real_of(low), real_of(sorted.back()), std::vector<std::uint64_t>(histogram_bins, 0)};
    for (const auto& part_counts : counts)
        for (std::size_t bin = 0; bin < histogram_bins; ++bin) histogram.counts[bin] += part_counts[bin];
    return histogram;
}

// JCGM 101, 7.7: q = pM, or the integer part of pM + 1/2; the intervals
// [y(r), y(r + q)], counted from 1.
MonteCarloResult::Statistics statistics_of(const SortedValues& sorted, double coverage, const ParallelFor& parallel) {
    const std::size_t m = sorted.size();
    const double mean = sum_in_parts(sorted, parallel, [](double y) { return y; }) / static_cast<double>(m);
    const double squares = sum_in_parts(sorted, parallel, [mean](double y) { return (y - mean) * (y - mean); });
    const double sd = m > 1 ? std::sqrt(squares / static_cast<double>(m - 1)) : 0;

    const double pm = coverage * static_cast<double>(m);
    std::size_t q = pm == std::floor(pm) ? static_cast<std::size_t>(pm) : static_cast<std::size_t>(std::floor(pm + 0.5));
    // Keeps r + q - 1 inside the values: with one trial and coverage 0.95, q rounds to 1 and is
    // cut to 0, and both ends are that trial's value.
    q = std::min(q, m - 1);
    const std::size_t rest = m - q;
    // Leaves about as many values below the interval as above it. With m = 100 and coverage 0.95,
    // q is 95, rest 5 and r 3: the interval runs from y(3) to y(98), two values outside at each
    // end.
    const std::size_t r = rest % 2 == 0 ? std::max<std::size_t>(rest / 2, 1) : (rest + 1) / 2;
    const std::size_t shortest = shortest_start(sorted, q, parallel) + 1;
    return {mean,
            sd,
            real_of(sorted[r - 1]),
            real_of(sorted[r + q - 1]),
            real_of(sorted[shortest - 1]),
            real_of(sorted[shortest + q - 1]),
            histogram_of(sorted, parallel)};
}

}  // namespace

// Puts the biased exponent above the fraction bits, without the significand's leading 1, so a
// larger magnitude gives a larger integer. 1.0 has exponent 1 in this form: its magnitude is 129
// << 23 = 0x40800000 and its key 0xC0800000, while -1.0 gets 0x3F800000.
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
    // Magnitudes outside the plain float range are put together by hand. 0x00800000 gives exponent
    // -127 and, with the leading 1 put back, significand 8388608, so the value is 8388608 * 2^-151
    // = 2^-128.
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
    // Below the smallest normal float the cast may have lost bits, so the key is made from the
    // double itself. The smallest normal float takes this path too, as a value just under it can
    // round up to it.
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

// Covers chunks first up to but not including last. Calls with separate ranges write separate
// slots of keys_, and each has its own blocks.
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
            // Trial t's input i is numbered t * inputs + i whichever call works it out, so the
            // split into chunks doesn't change the draws. With 3 inputs, input 1 of trial 4096 has
            // number 12289.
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

// The extra one is sort_keys' second vector, needed for one result at a time. Two results and
// 1000000 trials come to 3 * 1000000 * 4 = 12000000 bytes.
std::uint64_t MonteCarlo::bytes_needed(const formulas::Calculation& calculation, std::uint64_t trials) {
    std::uint64_t results = 0;
    for (const formulas::StepFacts& step : calculation.steps()) if (!step.name.empty()) ++results;
    return (results + 1) * trials * sizeof(std::uint32_t);
}

// Each result's keys are sorted where they stand: the statistics take only
// the trials' own memory and one more of its size.
void serially(std::size_t count, const std::function<void(std::size_t)>& work) {
    for (std::size_t i = 0; i < count; ++i) work(i);
}

// To be called once, after all chunks have run: it empties the keys as it goes, so a second call
// would find no trials.
std::vector<MonteCarloResult> MonteCarlo::results(double coverage, const ParallelFor& parallel) {
    std::vector<MonteCarloResult> found;
    for (std::vector<std::uint32_t>& keys : keys_) {
        MonteCarloResult result;
        // Has to come before the sort, or failed trials would be ranked as values. What is left
        // behind the kept keys is the number of failures.
        const auto failed = std::remove(keys.begin(), keys.end(), failed_key);
        result.failed = static_cast<std::uint64_t>(keys.end() - failed);
        keys.erase(failed, keys.end());
        // Without a trial that worked the statistics stay unset; statistics_of needs at least one
        // value.
        if (!keys.empty()) {
            sort_keys(keys, parallel);
            result.statistics = statistics_of(SortedValues(keys), coverage, parallel);
        }
        keys = {};
        found.push_back(std::move(result));
    }
    return found;
}

}  // namespace korvanex::uncertainty
