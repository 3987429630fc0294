// Real arithmetic against the hardware's float on the same operands, both
// timed the same way: as throughput. One pass works through a table of
// independent operations and keeps every result, as the independent terms
// of a formula and the trials of Monte Carlo are; eight to a turn of the
// loop, so that neither the loop's own work nor where its branches fall sets
// the pace. `per_operation` is one operation's share of a pass.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "bench/inputs.h"
#include "numbers/real.h"

namespace korvanex::bench {

namespace {

constexpr std::size_t operations_per_pass = 1024;

struct Operands {
    std::vector<Real> reals;
    std::vector<float> floats;
};

// Each operation takes the value at its place and the next one.
const Operands& operands() {
    static const Operands values = [] {
        Operands result{moderate_reals(operations_per_pass + 1), {}};
        for (const Real value : result.reals) result.floats.push_back(static_cast<float>(value.to_double()));
        return result;
    }();
    return values;
}

void count_operations(benchmark::State& state) {
    state.counters["per_operation"] = benchmark::Counter(
        static_cast<double>(operations_per_pass),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <typename Number, typename Operation>
void binary_throughput(benchmark::State& state, const std::vector<Number>& values, Operation operation) {
    const Number* const first = values.data();
    const Number* const second = values.data() + 1;
    for (auto _ : state) {
#pragma GCC unroll 8
        for (std::size_t i = 0; i < operations_per_pass; ++i) benchmark::DoNotOptimize(operation(first[i], second[i]));
    }
    count_operations(state);
}

template <typename Number, typename Operation>
void unary_throughput(benchmark::State& state, const std::vector<Number>& values, Operation operation) {
    const Number* const operand = values.data();
    for (auto _ : state) {
#pragma GCC unroll 8
        for (std::size_t i = 0; i < operations_per_pass; ++i) benchmark::DoNotOptimize(operation(operand[i]));
    }
    count_operations(state);
}

void real_add(benchmark::State& state) {
    binary_throughput(state, operands().reals, [](Real a, Real b) { return (a + b).at({}); });
}
void float_add(benchmark::State& state) {
    binary_throughput(state, operands().floats, [](float a, float b) { return a + b; });
}
void real_subtract(benchmark::State& state) {
    binary_throughput(state, operands().reals, [](Real a, Real b) { return (a - b).at({}); });
}
void float_subtract(benchmark::State& state) {
    binary_throughput(state, operands().floats, [](float a, float b) { return a - b; });
}
void real_multiply(benchmark::State& state) {
    binary_throughput(state, operands().reals, [](Real a, Real b) { return (a * b).at({}); });
}
void float_multiply(benchmark::State& state) {
    binary_throughput(state, operands().floats, [](float a, float b) { return a * b; });
}
void real_divide(benchmark::State& state) {
    binary_throughput(state, operands().reals, [](Real a, Real b) { return (a / b).at({}); });
}
void float_divide(benchmark::State& state) {
    binary_throughput(state, operands().floats, [](float a, float b) { return a / b; });
}
void real_square_root(benchmark::State& state) {
    unary_throughput(state, operands().reals, [](Real a) { return square_root(a).at({}); });
}
void float_square_root(benchmark::State& state) {
    unary_throughput(state, operands().floats, [](float a) { return std::sqrt(a); });
}

BENCHMARK(real_add);
BENCHMARK(float_add);
BENCHMARK(real_subtract);
BENCHMARK(float_subtract);
BENCHMARK(real_multiply);
BENCHMARK(float_multiply);
BENCHMARK(real_divide);
BENCHMARK(float_divide);
BENCHMARK(real_square_root);
BENCHMARK(float_square_root);

}  // namespace

}  // namespace korvanex::bench
