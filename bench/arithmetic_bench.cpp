// Real arithmetic against the hardware's float on the same operands.

#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/inputs.h"
#include "numbers/real.h"

namespace korvanex::bench {

namespace {

constexpr std::size_t input_count = 4096;

struct Operands {
    std::vector<Real> reals;
    std::vector<float> floats;
};

const Operands& operands() {
    static const Operands values = [] {
        Operands result{moderate_reals(input_count + 1), {}};
        for (const Real value : result.reals) result.floats.push_back(static_cast<float>(value.to_double()));
        return result;
    }();
    return values;
}

template <typename Number, typename Operation>
void run_binary(benchmark::State& state, const std::vector<Number>& values, Operation operation) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(operation(values[i], values[i + 1]));
        i = (i + 1) % input_count;
    }
}

void real_add(benchmark::State& state) {
    run_binary(state, operands().reals, [](Real a, Real b) { return (a + b).at({}); });
}
void float_add(benchmark::State& state) {
    run_binary(state, operands().floats, [](float a, float b) { return a + b; });
}
void real_multiply(benchmark::State& state) {
    run_binary(state, operands().reals, [](Real a, Real b) { return (a * b).at({}); });
}
void float_multiply(benchmark::State& state) {
    run_binary(state, operands().floats, [](float a, float b) { return a * b; });
}
void real_divide(benchmark::State& state) {
    run_binary(state, operands().reals, [](Real a, Real b) { return (a / b).at({}); });
}
void float_divide(benchmark::State& state) {
    run_binary(state, operands().floats, [](float a, float b) { return a / b; });
}
void real_square_root(benchmark::State& state) {
    over_inputs(state, operands().reals, [](Real a) { return square_root(a).at({}); });
}
void float_square_root(benchmark::State& state) {
    over_inputs(state, operands().floats, [](float a) { return std::sqrt(a); });
}

BENCHMARK(real_add);
BENCHMARK(float_add);
BENCHMARK(real_multiply);
BENCHMARK(float_multiply);
BENCHMARK(real_divide);
BENCHMARK(float_divide);
BENCHMARK(real_square_root);
BENCHMARK(float_square_root);

}  // namespace

}  // namespace korvanex::bench
