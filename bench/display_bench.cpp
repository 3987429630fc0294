// The display text of a Real against the library's ways of printing a float
// with seven significant digits.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>

#include "bench/inputs.h"
#include "numbers/display.h"

namespace korvanex::bench {

namespace {

constexpr std::size_t input_count = 4096;

const std::vector<Real>& display_inputs() {
    static const std::vector<Real> values = varied_reals(input_count);
    return values;
}

void real_to_text_display(benchmark::State& state) {
    const auto& values = display_inputs();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(real_to_text(values[i]));
        i = (i + 1) % input_count;
    }
}
BENCHMARK(real_to_text_display);

void snprintf_seven_digits(benchmark::State& state) {
    const auto& values = display_inputs();
    std::size_t i = 0;
    char text[32];
    for (auto _ : state) {
        std::snprintf(text, sizeof text, "%.7G", static_cast<double>(static_cast<float>(values[i].to_double())));
        benchmark::DoNotOptimize(text);
        i = (i + 1) % input_count;
    }
}
BENCHMARK(snprintf_seven_digits);

void to_chars_float_seven_digits(benchmark::State& state) {
    const auto& values = display_inputs();
    std::size_t i = 0;
    char text[32];
    for (auto _ : state) {
        const auto result = std::to_chars(text, text + sizeof text, static_cast<float>(values[i].to_double()),
                                          std::chars_format::general, 7);
        benchmark::DoNotOptimize(result.ptr);
        benchmark::DoNotOptimize(text);
        i = (i + 1) % input_count;
    }
}
BENCHMARK(to_chars_float_seven_digits);

void to_chars_float_shortest(benchmark::State& state) {
    const auto& values = display_inputs();
    std::size_t i = 0;
    char text[32];
    for (auto _ : state) {
        const auto result = std::to_chars(text, text + sizeof text, static_cast<float>(values[i].to_double()));
        benchmark::DoNotOptimize(result.ptr);
        benchmark::DoNotOptimize(text);
        i = (i + 1) % input_count;
    }
}
BENCHMARK(to_chars_float_shortest);

}  // namespace

}  // namespace korvanex::bench
