#pragma once
// Varied inputs for the benchmarks, the same on every run: values of the
// sizes the screens show, and answer texts as a user types them.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "numbers/real.h"

namespace korvanex::bench {

// Magnitudes from 10^-9 to 10^12 on a log scale, with either sign, so that
// every layout of the display text occurs.
std::vector<Real> varied_reals(std::size_t count);

// Pairs of operands of screen-like sizes (10^-3 to 10^5) whose sums,
// products and quotients stay well inside the range.
std::vector<Real> moderate_reals(std::size_t count);

// Numbers as typed: two to seven significant digits, with and without a
// point, now and then with an exponent.
std::vector<std::string> answer_texts(std::size_t count);

// The benchmark loop: the operation on each input in turn, its result kept.
template <typename Inputs, typename Operation>
void over_inputs(benchmark::State& state, const Inputs& inputs, Operation operation) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(operation(inputs[i]));
        if (++i == inputs.size()) i = 0;
    }
}

}  // namespace korvanex::bench
