#include "uncertainty/methods/monte_carlo.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <cmath>
#include <limits>
#include <new>

#include "uncertainty/methods/arithmetics.h"
#include "uncertainty/methods/monte_carlo_trials.h"

namespace korvanex::uncertainty {

namespace {

constexpr std::uint64_t chunk_size = MonteCarlo::chunk_trials;

// The parts the statistics are worked out in, whatever the threads.
constexpr std::size_t part_size = std::size_t{1} << 16;

std::size_t parts_of(std::size_t count) { return (count + part_size - 1) / part_size; }

struct Part {
    std::size_t from;
    std::size_t to;
};
Part part(std::size_t index, std::size_t count) { return {index * part_size, std::min(count, (index + 1) * part_size)}; }

// Least significant digit first, four passes of 8 bits, each part of the
// keys counted and moved on its own; a pass that would move nothing (every
// key has the same digit) is left out. The order is the same whoever sorts.
void sort_keys(KeyArray& keys, std::size_t count, const ParallelFor& parallel) {
    constexpr int digit_bits = 8;
    constexpr std::size_t buckets = std::size_t{1} << digit_bits;
    const std::size_t parts = parts_of(count);
    KeyArray other = key_array(count);
    std::vector<std::array<std::size_t, buckets>> place(parts);
    for (int shift = 0; shift < 32; shift += digit_bits) {
        const auto digit = [shift](std::uint32_t key) { return (key >> shift) & (buckets - 1); };
        parallel(parts, [&](std::size_t p) {
            place[p].fill(0);
            const Part range = part(p, count);
            for (std::size_t i = range.from; i < range.to; ++i) ++place[p][digit(keys[i])];
        });
        std::size_t start = 0;
        bool one_bucket = false;
        for (std::size_t bucket = 0; bucket < buckets; ++bucket) {
            std::size_t in_bucket = 0;
            for (std::size_t p = 0; p < parts; ++p) {
                const std::size_t in_part = place[p][bucket];
                place[p][bucket] = start;
                start += in_part;
                in_bucket += in_part;
            }
            one_bucket |= in_bucket == count;
        }
        if (one_bucket) continue;
        parallel(parts, [&](std::size_t p) {
            const Part range = part(p, count);
            for (std::size_t i = range.from; i < range.to; ++i) other[place[p][digit(keys[i])]++] = keys[i];
        });
        keys.swap(other);
    }
}

// The value of a key, as a double: taken into the loops over every key,
// which the page's module otherwise makes small.
[[gnu::always_inline]] inline double value_of(std::uint32_t key) {
    // A plain float's bits, as order_key_of reads them.
    const bool positive = key > zero_key;
    const std::uint32_t plain = (positive ? key - zero_key : zero_key - key) - (2u << fraction_bits);
    if (key != zero_key && plain - 0x00800001u < 0x7F000000u - 0x00800001u)
        return static_cast<double>(__builtin_bit_cast(float, plain | (positive ? 0u : 0x80000000u)));
    return from_order_key(key).to_double();
}

// The keys from the least to the greatest shared into buckets of equal
// width (a power of two), to find which keys the order statistics need.
struct Buckets {
    static constexpr std::size_t count = 4096;
    std::uint32_t least;
    int shift;
    std::size_t of(std::uint32_t key) const { return (key - least) >> shift; }

    Buckets(std::uint32_t least_key, std::uint32_t greatest_key) : least(least_key), shift(0) {
        while (((greatest_key - least) >> shift) >= count) ++shift;
    }
};

// A second look at every trial: how many keys fall in each bucket, and in
// each bin of the histogram.
struct Counts {
    std::vector<std::uint64_t> buckets = std::vector<std::uint64_t>(Buckets::count, 0);
    std::vector<std::uint64_t> bins = std::vector<std::uint64_t>(histogram_bins, 0);
};

Counts counts_of(const std::uint32_t* keys, std::size_t count, const Buckets& buckets, double low, double high,
                 const ParallelFor& parallel) {
    const double per_bin = high > low ? static_cast<double>(histogram_bins) / (high - low) : 0;
    std::vector<Counts> parts(parts_of(count));
    parallel(parts.size(), [&](std::size_t p) {
        const Part range = part(p, count);
        for (std::size_t i = range.from; i < range.to; ++i) {
            if (keys[i] == failed_key) continue;
            ++parts[p].buckets[buckets.of(keys[i])];
            const auto bin = static_cast<std::size_t>((value_of(keys[i]) - low) * per_bin);
            ++parts[p].bins[std::min(bin, histogram_bins - 1)];
        }
    });
    Counts all;
    for (const Counts& next : parts) {
        for (std::size_t b = 0; b < Buckets::count; ++b) all.buckets[b] += next.buckets[b];
        for (std::size_t b = 0; b < histogram_bins; ++b) all.bins[b] += next.bins[b];
    }
    return all;
}

// The keys in order, where the statistics look: the `low_count` least and
// the `high_count` greatest of the m that worked (or all of them).
class Tails {
public:
    Tails(KeyArray low, std::size_t low_count, KeyArray high, std::size_t high_count, std::size_t m)
        : low_(std::move(low)), high_(std::move(high)), low_count_(low_count), high_start_(m - high_count) {}
    // y(i), counted from 0, for i < low_count or i ≥ m − high_count, and its
    // key.
    [[gnu::always_inline]] double at(std::size_t i) const { return value_of(key(i)); }
    std::uint32_t key(std::size_t i) const { return i < low_count_ ? low_[i] : high_[i - high_start_]; }

private:
    KeyArray low_;
    KeyArray high_;
    std::size_t low_count_;
    std::size_t high_start_;
};

struct SortedKeys {
    KeyArray keys;
    std::size_t count;
};

// The keys found in the parts, in one array, sorted.
SortedKeys sorted_together(std::vector<std::vector<std::uint32_t>>& parts, const ParallelFor& parallel) {
    std::size_t count = 0;
    for (const auto& found : parts) count += found.size();
    SortedKeys sorted{key_array(count), count};
    std::uint32_t* at = sorted.keys.get();
    for (auto& found : parts) {
        at = std::copy(found.begin(), found.end(), at);
        found = {};
    }
    // Waking the threads for each pass costs more than a few parts take.
    constexpr std::size_t worth_sharing = 16 * part_size;
    sort_keys(sorted.keys, count, count < worth_sharing ? serially : parallel);
    return sorted;
}

// The least `low_count` and greatest `high_count` keys, in order: only the
// buckets that hold them are gathered and sorted. Keys in order are the same
// whoever sorts them, so the result does not depend on the threads.
Tails tails_of(const std::uint32_t* keys, std::size_t count, std::size_t m, std::size_t low_count,
               std::size_t high_count, const Buckets& buckets, const std::vector<std::uint64_t>& in_bucket,
               const ParallelFor& parallel) {
    std::size_t last_low = 0;
    for (std::uint64_t below = in_bucket[0]; below < low_count; below += in_bucket[++last_low]) {}
    std::size_t first_high = Buckets::count - 1;
    for (std::uint64_t above = in_bucket[first_high]; above < high_count; above += in_bucket[--first_high]) {}
    // Where the two would meet, every key is taken once, as the low side.
    if (last_low >= first_high) {
        last_low = Buckets::count - 1;
        first_high = Buckets::count;
    }
    std::vector<std::vector<std::uint32_t>> lows(parts_of(count));
    std::vector<std::vector<std::uint32_t>> highs(parts_of(count));
    parallel(lows.size(), [&, last_low, first_high, buckets](std::size_t p) {
        const Part range = part(p, count);
        std::vector<std::uint32_t>& low = lows[p];
        std::vector<std::uint32_t>& high = highs[p];
        for (std::size_t i = range.from; i < range.to; ++i) {
            const std::uint32_t key = keys[i];
            const std::size_t bucket = buckets.of(key);
            if (key != failed_key && bucket <= last_low) low.push_back(key);
            if (key != failed_key && bucket >= first_high) high.push_back(key);
        }
    });
    SortedKeys low = sorted_together(lows, parallel);
    SortedKeys high = sorted_together(highs, parallel);
    return Tails(std::move(low.keys), low.count, std::move(high.keys), high.count, m);
}

// The first of the narrowest intervals [y(i), y(i + q)].
std::size_t shortest_start(const Tails& sorted, std::size_t m, std::size_t q, const ParallelFor& parallel) {
    const std::size_t starts = m - q;
    std::vector<std::pair<double, std::size_t>> best(parts_of(starts));
    parallel(best.size(), [&](std::size_t p) {
        const Part range = part(p, starts);
        best[p] = {sorted.at(range.from + q) - sorted.at(range.from), range.from};
        for (std::size_t i = range.from + 1; i < range.to; ++i) {
            const double width = sorted.at(i + q) - sorted.at(i);
            if (width < best[p].first) best[p] = {width, i};
        }
    });
    return std::min_element(best.begin(), best.end(), [](const auto& a, const auto& b) { return a.first < b.first; })
        ->second;
}

// JCGM 101, 7.7: q = pM, or the integer part of pM + 1/2; the intervals
// [y(r), y(r + q)], counted from 1, the symmetric one's r as below.
struct Positions {
    std::size_t q;
    std::size_t r;
};
Positions positions_of(std::size_t m, double coverage) {
    const double pm = coverage * static_cast<double>(m);
    std::size_t q = pm == std::floor(pm) ? static_cast<std::size_t>(pm) : static_cast<std::size_t>(std::floor(pm + 0.5));
    q = std::min(q, m - 1);
    const std::size_t rest = m - q;
    return {q, rest % 2 == 0 ? std::max<std::size_t>(rest / 2, 1) : (rest + 1) / 2};
}

double standard_deviation(const Moments& moments) {
    return moments.count > 1 ? std::sqrt(moments.squares / (moments.count - 1)) : 0;
}

MonteCarloResult statistics_of(const std::uint32_t* keys, std::size_t count, const TrialSummary& summary,
                               double coverage, const ParallelFor& parallel) {
    MonteCarloResult result;
    result.failed = summary.failed;
    const std::size_t m = count - static_cast<std::size_t>(summary.failed);
    if (m == 0) return result;
    const double sd = standard_deviation(summary.moments);
    const auto [q, r] = positions_of(m, coverage);
    const std::size_t rest = m - q;

    const double low = value_of(summary.least);
    const double high = value_of(summary.greatest);
    const Buckets buckets(summary.least, summary.greatest);
    const Counts counts = counts_of(keys, count, buckets, low, high, parallel);
    // y(1) … y(m − q) hold the starts, y(q + 1) … y(m) the ends.
    const Tails sorted = tails_of(keys, count, m, rest, rest, buckets, counts.buckets, parallel);
    const std::size_t shortest = shortest_start(sorted, m, q, parallel) + 1;
    result.statistics = MonteCarloResult::Statistics{summary.moments.mean,
                                                     sd,
                                                     from_order_key(sorted.key(r - 1)),
                                                     from_order_key(sorted.key(r + q - 1)),
                                                     from_order_key(sorted.key(shortest - 1)),
                                                     from_order_key(sorted.key(shortest + q - 1)),
                                                     Histogram{from_order_key(summary.least),
                                                               from_order_key(summary.greatest), counts.bins}};
    return result;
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

// The summary of the trials [from, to) from their keys, in the blocks a run
// makes it in when it works them out from `from` on: the same bits.
TrialSummary summary_from_keys(const std::uint32_t* keys, std::uint64_t from, std::uint64_t to) {
    constexpr std::size_t lanes = BlockProgram::lanes;
    std::array<double, lanes> values{};
    TrialSummary summary;
    for (std::uint64_t start = from; start < to; start += lanes) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(lanes, to - start));
        const std::uint32_t* block = keys + start;
        for (std::size_t i = 0; i < count; ++i)
            values[i] = block[i] == failed_key ? std::numeric_limits<double>::quiet_NaN() : value_of(block[i]);
        summary = joined(summary, summary_of(values.data(), block, count));
    }
    return summary;
}

}  // namespace

MonteCarlo::MonteCarlo(Chain chain, std::vector<InputValue> values, std::vector<CorrelatedRow> correlated,
                       std::uint64_t trials, std::uint64_t seed)
    : chain_(std::move(chain)),
      program_(chain_),
      values_(std::move(values)),
      correlated_(std::move(correlated)),
      is_correlated_(values_.size()),
      trials_(trials),
      room_(trials),
      stream_(seed),
      chunk_count_(static_cast<std::size_t>((trials + chunk_size - 1) / chunk_size)) {
    for (const CorrelatedRow& row : correlated_) is_correlated_[row.value] = 1;
    for (const Chain::Result& result : chain_.results()) {
        results_.push_back(result.slot);
        keys_.push_back(key_array(static_cast<std::size_t>(trials)));
        summaries_.emplace_back(chunk_count_);
    }
}

MonteCarlo::MonteCarlo(const formulas::Calculation& calculation, std::vector<InputValue> inputs, std::uint64_t trials,
                       std::uint64_t seed)
    : MonteCarlo(Chain::of(calculation), std::move(inputs), {}, trials, seed) {}

std::uint64_t MonteCarlo::bytes_needed(const Chain& chain, std::uint64_t trials) {
    // Beside each result's keys, at most two more arrays of them while the
    // statistics sort what they need.
    return (chain.results().size() + 2) * trials * sizeof(std::uint32_t);
}

void Serially::operator()(std::size_t count, IndexedWork work) const {
    for (std::size_t i = 0; i < count; ++i) work(i);
}

std::vector<MonteCarloResult> MonteCarlo::results(double coverage, const ParallelFor& parallel) {
    std::vector<MonteCarloResult> found;
    for (std::size_t r = 0; r < keys_.size(); ++r) {
        TrialSummary summary;
        for (const TrialSummary& chunk : summaries_[r]) summary = joined(summary, chunk);
        found.push_back(statistics_of(keys_[r].get(), static_cast<std::size_t>(trials_), summary, coverage, parallel));
        keys_[r].reset();
    }
    return found;
}

void MonteCarlo::grow(std::uint64_t trials, std::uint64_t room) {
    // A chunk's summary is made as it runs, from its first trial on.
    if (trials_ % chunk_size != 0) throw std::logic_error("a run grows from whole chunks only");
    if (trials > room_) {
        // Twice the room, where the bound lets it, so that the keys move a
        // few times in a run rather than at every step. Where memory fails,
        // the run stays as it was: its keys have at least their old room.
        const std::uint64_t grown = std::max(trials, std::min(room, 2 * room_));
        for (KeyArray& keys : keys_) resize(keys, static_cast<std::size_t>(grown));
        room_ = grown;
    }
    trials_ = trials;
    chunk_count_ = static_cast<std::size_t>((trials + chunk_size - 1) / chunk_size);
    for (std::vector<TrialSummary>& summaries : summaries_) summaries.resize(chunk_count_);
}

bool MonteCarlo::reserve(std::uint64_t room) {
    if (trials_ != 0 || room <= room_) return true;
    std::vector<KeyArray> reserved;
    try {
        for (std::size_t r = 0; r < keys_.size(); ++r) reserved.push_back(key_array(static_cast<std::size_t>(room)));
    } catch (const std::bad_alloc&) {
        return false;
    }
    keys_ = std::move(reserved);
    room_ = room;
    return true;
}

void MonteCarlo::keep_first(std::uint64_t count) {
    trials_ = count;
    chunk_count_ = static_cast<std::size_t>((count + chunk_size - 1) / chunk_size);
    for (std::size_t r = 0; r < keys_.size(); ++r) {
        summaries_[r].resize(chunk_count_);
        // The last chunk is cut short: its summary is made again, as a run
        // of `count` trials makes it.
        if (count % chunk_size != 0) summaries_[r].back() = last_part(r, count);
    }
}

std::optional<BatchFigures> MonteCarlo::batch_figures(std::size_t result, std::uint64_t from, std::uint64_t to,
                                                      double coverage) const {
    const std::uint32_t* keys = keys_[result].get();
    std::size_t m = 0;
    double sum = 0;
    std::uint32_t least = ~std::uint32_t{0};
    std::uint32_t greatest = 0;
    for (std::uint64_t i = from; i < to; ++i) {
        if (keys[i] == failed_key) continue;
        ++m;
        sum += value_of(keys[i]);
        least = std::min(least, keys[i]);
        greatest = std::max(greatest, keys[i]);
    }
    if (m == 0) return std::nullopt;
    const double mean = sum / static_cast<double>(m);
    // The two ends are found as the run's are: the buckets that hold them
    // by counting, then only their keys in order.
    const Buckets buckets(least, greatest);
    std::array<std::uint32_t, Buckets::count> in_bucket{};
    double squares = 0;
    for (std::uint64_t i = from; i < to; ++i) {
        if (keys[i] == failed_key) continue;
        const double deviation = value_of(keys[i]) - mean;
        squares += deviation * deviation;
        ++in_bucket[buckets.of(keys[i])];
    }
    const auto [q, r] = positions_of(m, coverage);
    const auto key_at = [&](std::size_t rank) {
        std::size_t bucket = 0;
        for (; rank >= in_bucket[bucket]; ++bucket) rank -= in_bucket[bucket];
        const auto count = static_cast<std::size_t>(in_bucket[bucket]);
        KeyArray found = key_array(count);
        std::size_t at = 0;
        for (std::uint64_t i = from; i < to; ++i)
            if (keys[i] != failed_key && buckets.of(keys[i]) == bucket) found[at++] = keys[i];
        sort_keys(found, count, serially);
        return found[rank];
    };
    return BatchFigures{mean, standard_deviation({static_cast<double>(m), mean, squares}), value_of(key_at(r - 1)),
                        value_of(key_at(r + q - 1))};
}

TrialSummary MonteCarlo::last_part(std::size_t result, std::uint64_t count) const {
    return summary_from_keys(keys_[result].get(), count / chunk_size * chunk_size, count);
}

std::optional<double> MonteCarlo::standard_deviation_of_first(std::size_t result, std::uint64_t count,
                                                              const TrialSummary& last_part,
                                                              JoinedChunks& joined_chunks) const {
    for (const auto whole_chunks = static_cast<std::size_t>(count / chunk_size); joined_chunks.chunks < whole_chunks;
         ++joined_chunks.chunks)
        joined_chunks.summary = joined(joined_chunks.summary, summaries_[result][joined_chunks.chunks]);
    const TrialSummary summary = joined(joined_chunks.summary, last_part);
    if (summary.moments.count == 0) return std::nullopt;
    return standard_deviation(summary.moments);
}

}  // namespace korvanex::uncertainty
