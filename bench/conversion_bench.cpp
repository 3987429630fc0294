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

void to_real_answer(benchmark::State& state) {
    const auto& texts = typed_texts();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(to_real(texts[i], NumberSource::answer));
        i = (i + 1) % input_count;
    }
}
BENCHMARK(to_real_answer);

void strtof_answer(benchmark::State& state) {
    const auto& texts = typed_texts();
    std::size_t i = 0;
    for (auto _ : state) {
        char* end = nullptr;
        benchmark::DoNotOptimize(std::strtof(texts[i].c_str(), &end));
        benchmark::DoNotOptimize(end);
        i = (i + 1) % input_count;
    }
}
BENCHMARK(strtof_answer);

void from_chars_answer(benchmark::State& state) {
    const auto& texts = typed_texts();
    std::size_t i = 0;
    for (auto _ : state) {
        float value = 0;
        const std::string& text = texts[i];
        const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(result.ptr);
        i = (i + 1) % input_count;
    }
}
BENCHMARK(from_chars_answer);

}  // namespace

}  // namespace korvanex::bench
