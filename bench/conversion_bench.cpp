// Reading a typed number into a Real against the library's float readers.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdlib>

#include "bench/inputs.h"
#include "numbers/conversion.h"

namespace korvanex::bench {

namespace {

constexpr std::size_t input_count = 4096;

const std::vector<std::string>& typed_texts() {
    static const std::vector<std::string> texts = answer_texts(input_count);
    return texts;
}

// Each reader reports its value and where the number ended.
struct Reading {
    float value;
    const char* end;
};

void to_real_answer(benchmark::State& state) {
    over_inputs(state, typed_texts(), [](const std::string& text) { return to_real(text, NumberSource::answer, {}); });
}
BENCHMARK(to_real_answer);

void strtof_answer(benchmark::State& state) {
    over_inputs(state, typed_texts(), [](const std::string& text) {
        char* end = nullptr;
        const float value = std::strtof(text.c_str(), &end);
        return Reading{value, end};
    });
}
BENCHMARK(strtof_answer);

void from_chars_answer(benchmark::State& state) {
    over_inputs(state, typed_texts(), [](const std::string& text) {
        float value = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
        return Reading{value, result.ptr};
    });
}
BENCHMARK(from_chars_answer);

}  // namespace

}  // namespace korvanex::bench
