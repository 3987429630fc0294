// One call of a calculation in each arithmetic that works out the same
// formula code: the screens' Real, through `work` as a screen calls it and
// through `evaluate` on values already in place, and the arithmetics of
// `korvanex calc`: Real that counts its failures (a Monte Carlo trial),
// values with their derivatives (the GUM) and intervals with their slopes
// over a box (the range method).

#include <benchmark/benchmark.h>

#include <cstddef>
#include <span>
#include <vector>

#include "formulas/collision_energy.h"
#include "formulas/skid.h"
#include "uncertainty/methods/arithmetics.h"

namespace korvanex::bench {

namespace {

using namespace korvanex::literals;
using formulas::Calculation;
using uncertainty::BoxArithmetic;
using uncertainty::DerivativeArithmetic;
using uncertainty::TrialArithmetic;

// The inputs of one call, in the calculation's order: the point, and the
// bounds of a box around it.
struct Case {
    const Calculation& calculation;
    std::vector<Real> point;
    std::vector<Real> low;
    std::vector<Real> high;
};

const Case& skid_speed() {
    static const Case inputs{formulas::skid_speed(), {100_r, 0.725_r}, {99_r, 0.65_r}, {101_r, 0.8_r}};
    return inputs;
}

// Every input uncertain; a climb of 4 to 6 feet counts.
const Case& energy_speed() {
    static const Case inputs{formulas::energy_speed(),
                             {3000_r, 2000_r, 0.725_r, 50_r, 50_r, 40_r, 40_r, 10_r, 5_r},
                             {2900_r, 1900_r, 0.65_r, 48_r, 48_r, 38_r, 38_r, 8_r, 4_r},
                             {3100_r, 2100_r, 0.8_r, 52_r, 52_r, 42_r, 42_r, 12_r, 6_r}};
    return inputs;
}

using Inputs = const Case& (*)();

void real_work(benchmark::State& state, Inputs inputs) {
    const Case& given = inputs();
    for (auto _ : state) benchmark::DoNotOptimize(given.calculation.work(given.point));
}

// A fresh arithmetic for each call, its inputs put in place by `input`.
template <class Arithmetic, class MakeArithmetic, class Input>
void evaluated(benchmark::State& state, const Case& given, MakeArithmetic make_arithmetic, Input input) {
    std::vector<typename Arithmetic::Number> values(given.calculation.quantity_count());
    const auto facts = given.calculation.inputs();
    for (auto _ : state) {
        Arithmetic arithmetic = make_arithmetic(facts.size());
        for (std::size_t i = 0; i < facts.size(); ++i) values[facts[i].quantity.index()] = input(arithmetic, given, i);
        benchmark::DoNotOptimize(given.calculation.evaluate(arithmetic, std::span(values)));
        benchmark::ClobberMemory();
    }
}

void real_evaluate(benchmark::State& state, Inputs inputs) {
    evaluated<formulas::RealArithmetic>(
        state, inputs(), [](std::size_t) { return formulas::RealArithmetic{}; },
        [](formulas::RealArithmetic&, const Case& given, std::size_t i) { return given.point[i]; });
}

void trial(benchmark::State& state, Inputs inputs) {
    evaluated<TrialArithmetic>(
        state, inputs(), [](std::size_t) { return TrialArithmetic{}; },
        [](TrialArithmetic&, const Case& given, std::size_t i) { return given.point[i]; });
}

void derivative(benchmark::State& state, Inputs inputs) {
    evaluated<DerivativeArithmetic>(
        state, inputs(), [](std::size_t count) { return DerivativeArithmetic(count); },
        [](DerivativeArithmetic& arithmetic, const Case& given, std::size_t i) {
            return arithmetic.input(i, given.point[i].to_double());
        });
}

void box(benchmark::State& state, Inputs inputs) {
    evaluated<BoxArithmetic>(
        state, inputs(), [](std::size_t count) { return BoxArithmetic(count); },
        [](BoxArithmetic& arithmetic, const Case& given, std::size_t i) {
            return arithmetic.input(i, given.low[i].to_double(), given.high[i].to_double());
        });
}

BENCHMARK_CAPTURE(real_work, skid_speed, skid_speed);
BENCHMARK_CAPTURE(real_evaluate, skid_speed, skid_speed);
BENCHMARK_CAPTURE(trial, skid_speed, skid_speed);
BENCHMARK_CAPTURE(derivative, skid_speed, skid_speed);
BENCHMARK_CAPTURE(box, skid_speed, skid_speed);
BENCHMARK_CAPTURE(real_work, energy_speed, energy_speed);
BENCHMARK_CAPTURE(real_evaluate, energy_speed, energy_speed);
BENCHMARK_CAPTURE(trial, energy_speed, energy_speed);
BENCHMARK_CAPTURE(derivative, energy_speed, energy_speed);
BENCHMARK_CAPTURE(box, energy_speed, energy_speed);

}  // namespace

}  // namespace korvanex::bench
