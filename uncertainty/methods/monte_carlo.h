#pragma once
// Monte Carlo propagation of the inputs' distributions, as GUM Supplement 1
// (JCGM 101) does: each trial draws every value of the chain once, works
// every calculation out in the screens' Real arithmetic and keeps each
// result; a trial that fails (a zero guard, a negative square root, an
// overflow) is counted. Trial t draws value j from the draws at (t·n + j)·2^16
// of the seed's stream (n values), so the results are the same bits whatever
// the order the trials run in, on any number of threads; correlated normals
// are their standard normals times the correlation's factor.

#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "formulas/calculation.h"
#include "uncertainty/methods/block_program.h"
#include "uncertainty/methods/chain.h"
#include "uncertainty/methods/correlation.h"
#include "uncertainty/methods/distribution.h"
#include "uncertainty/methods/keys_memory.h"
#include "uncertainty/methods/sampling.h"
#include "uncertainty/methods/stopping_rule.h"

namespace korvanex::uncertainty {

struct Histogram {
    Real low;   // the least and greatest value of the trials that worked
    Real high;
    std::vector<std::uint64_t> counts;  // of equal bins from low to high
};

struct MonteCarloResult {
    std::uint64_t failed = 0;
    // None when every trial failed.
    struct Statistics {
        double mean;
        double sd;
        Real low;  // the probabilistically symmetric coverage interval
        Real high;
        Real shortest_low;  // the shortest one
        Real shortest_high;
        Histogram histogram;
    };
    std::optional<Statistics> statistics;
};

inline constexpr std::size_t histogram_bins = 40;

// The count, mean and sum of squares about the mean of some values.
struct Moments {
    double count = 0;
    double mean = 0;
    double squares = 0;
};

// What the values of some trials give without being sorted: the failures,
// the least and greatest key of the rest (see order_key), their moments.
struct TrialSummary {
    std::uint64_t failed = 0;
    std::uint32_t least = ~std::uint32_t{0};
    std::uint32_t greatest = 0;
    Moments moments;
};

// The work to do for each index, borrowed for the call that runs it: the
// caller's lambda as it is, not a copy of it in a std::function.
class IndexedWork {
public:
    template <class Work>
        requires(!std::same_as<Work, IndexedWork> && std::invocable<const Work&, std::size_t>)
    IndexedWork(const Work& work)
        : work_(&work),
          run_([](const void* borrowed, std::size_t index) { (*static_cast<const Work*>(borrowed))(index); }) {}
    void operator()(std::size_t index) const { run_(work_, index); }

private:
    const void* work_;
    void (*run_)(const void* borrowed, std::size_t index);
};

// Runs work(0), ..., work(count - 1), in any order, perhaps on several
// threads at once; `serially` runs them one after the other. Passed on as
// a reference, so that no std::function wraps it at every call.
class ParallelFor {
public:
    virtual void operator()(std::size_t count, IndexedWork work) const = 0;

protected:
    ParallelFor() = default;
    ParallelFor(const ParallelFor&) = default;
    ParallelFor& operator=(const ParallelFor&) = default;
    ~ParallelFor() = default;
};

class Serially final : public ParallelFor {
public:
    void operator()(std::size_t count, IndexedWork work) const override;
};
inline constexpr Serially serially{};

class MonteCarlo {
public:
    // `correlated`: the rows of the correlation's factor, each value named in
    // them a normal.
    MonteCarlo(Chain chain, std::vector<InputValue> values, std::vector<CorrelatedRow> correlated, std::uint64_t trials,
               std::uint64_t seed);
    // A calculation alone, its inputs in its order.
    MonteCarlo(const formulas::Calculation& calculation, std::vector<InputValue> inputs, std::uint64_t trials,
               std::uint64_t seed);

    static constexpr std::uint64_t chunk_trials = 4096;
    std::size_t chunk_count() const { return chunk_count_; }
    // Works out the trials of the chunks [first, last); chunks may run on
    // any thread, in any order, each once.
    void run_chunks(std::size_t first, std::size_t last);

    // An adaptive run's steps. `grow` adds trials, up to `trials`, of the
    // same draws, in chunks of their own, once every chunk so far has run
    // (the trials so far a whole number of chunks); room is kept for up to
    // `room` trials, so that the keys are not moved at every step.
    // Where the memory for them fails (std::bad_alloc), the trials so far
    // stay as they were. `keep_first` then takes the first `count` trials
    // alone, so that the statistics are the bits a run of `count` trials
    // gives.
    std::uint64_t trials() const { return trials_; }
    std::size_t result_count() const { return results_.size(); }
    void grow(std::uint64_t trials, std::uint64_t room);
    // Room for `room` trials at once, before any has run, so that the keys
    // never move; false, and nothing changed, where the system refuses it.
    bool reserve(std::uint64_t room);
    void keep_first(std::uint64_t count);
    // Result r's figures over the trials [from, to) alone, of those that
    // worked; none where none did.
    std::optional<BatchFigures> batch_figures(std::size_t result, std::uint64_t from, std::uint64_t to,
                                              double coverage) const;
    // u(y) of result r over the first `count` trials, the bits results()
    // gives a run of `count` trials; none where none worked. It is the
    // chunks before the one that holds trial `count`, joined in `joined`
    // (which keeps them, for counts that only grow), with `last_part`, the
    // summary of that chunk's trials below `count`.
    struct JoinedChunks {
        std::size_t chunks = 0;
        TrialSummary summary;
    };
    TrialSummary last_part(std::size_t result, std::uint64_t count) const;
    std::optional<double> standard_deviation_of_first(std::size_t result, std::uint64_t count,
                                                      const TrialSummary& last_part, JoinedChunks& joined) const;

    // For each result of the chain, once every chunk has run; the
    // trials are let go. The statistics are the same bits however the chunks
    // ran and `parallel` shares the work out: every sum is made over the
    // same trials and joined in the same order.
    std::vector<MonteCarloResult> results(double coverage, const ParallelFor& parallel = serially);

    // The memory the trials take, about, in bytes.
    static std::uint64_t bytes_needed(const Chain& chain, std::uint64_t trials);

private:
    // The chain's values of a block of trials, in their blocks; `normals`
    // holds a block for each value, for the standard normals of correlated ones.
    void draw_values(std::vector<BlockProgram::Block>& blocks, std::vector<BlockProgram::Block>& normals,
                     std::uint64_t start, std::size_t count) const;

    Chain chain_;
    BlockProgram program_;
    std::vector<InputValue> values_;
    std::vector<CorrelatedRow> correlated_;
    std::vector<std::uint8_t> is_correlated_;  // for each value, 1 or 0
    std::uint64_t trials_;
    std::uint64_t room_;  // the trials the keys have room for
    RandomStream stream_;
    std::size_t chunk_count_;
    std::vector<std::size_t> results_;  // their slots
    // Per result, per trial: the value as an order-preserving key, or
    // `failed_key`; every one is written by the chunks, so none is set
    // beforehand.
    std::vector<KeyArray> keys_;
    // Per result, per chunk: made while the chunk's values are at hand.
    std::vector<std::vector<TrialSummary>> summaries_;
};

// A Real as a 32-bit key that sorts as the value does, and back; 0 is no
// Real's key.
std::uint32_t order_key(Real value);
Real from_order_key(std::uint32_t key);
inline constexpr std::uint32_t failed_key = 0;

}  // namespace korvanex::uncertainty
