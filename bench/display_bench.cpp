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

// Each form writes into a buffer of its own, as a caller would.
struct Buffer {
    char text[32];
};

void real_to_text_display(benchmark::State& state) {
    over_inputs(state, display_inputs(), [](Real value) { return real_to_text(value); });
}
BENCHMARK(real_to_text_display);

void snprintf_seven_digits(benchmark::State& state) {
    over_inputs(state, display_inputs(), [](Real value) {
        Buffer buffer;
        std::snprintf(buffer.text, sizeof buffer.text, "%.7G", static_cast<double>(static_cast<float>(value.to_double())));
        return buffer;
    });
}
BENCHMARK(snprintf_seven_digits);

void to_chars_float_seven_digits(benchmark::State& state) {
    over_inputs(state, display_inputs(), [](Real value) {
        Buffer buffer;
        std::to_chars(buffer.text, buffer.text + sizeof buffer.text, static_cast<float>(value.to_double()),
                      std::chars_format::general, 7);
        return buffer;
    });
}
BENCHMARK(to_chars_float_seven_digits);

void to_chars_float_shortest(benchmark::State& state) {
    over_inputs(state, display_inputs(), [](Real value) {
        Buffer buffer;
        std::to_chars(buffer.text, buffer.text + sizeof buffer.text, static_cast<float>(value.to_double()));
        return buffer;
    });
}
BENCHMARK(to_chars_float_shortest);

}  // namespace

}  // namespace korvanex::bench
