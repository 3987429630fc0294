// Building a case-record entry of item 12's size: nine answers, the eleven
// formulas worked out and written with their values, a result, the entry
// handed to a sink.

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formulas/collision_energy.h"
#include "screens/record.h"

namespace korvanex::bench {

namespace {

using namespace literals;

class DiscardingSink : public RecordSink {
public:
    std::string local_time() override { return "2026-12-22T14:05:09+01:00"; }
    void write_entry(std::string_view entry) override {
        benchmark::DoNotOptimize(entry.data());
        bytes = entry.size();
    }
    std::size_t bytes = 0;
};

// The worked example of item 12: nine answers, eleven formulas of one to
// four inputs, a result.
void write_an_entry_like_item_12(CaseRecord& record) {
    constexpr std::array<std::pair<const char*, const char*>, 9> answers = {{
        {"WHAT IS THE WEIGHT OF VEH.#1 (SUSP VEH)", "3000"},
        {"WHAT IS THE WEIGHT OF VEH.#2", "2000"},
        {"WHAT IS THE DRAG FACTOR", ".7"},
        {"LEFT FRONT", "50"},
        {"RIGHT FRONT", "50"},
        {"RIGHT REAR", "40"},
        {"LEFT REAR", "40"},
        {"ENTER DISTANCE (IN FT.) #2 MOVED SIDEWAYS BY #1", "10"},
        {"ENTER 0 IF NONE", "0"},
    }};
    const std::vector<Real> values = {3000_r, 2000_r, 0.7_r, 50_r, 50_r, 40_r, 40_r, 10_r, 0_r};
    record.begin(12, "FIND SPEED BY KINETIC ENERGY");
    for (std::size_t i = 0; i < answers.size(); ++i) record.answered_number(answers[i].first, answers[i].second, values[i]);
    const formulas::Worked worked = formulas::energy_speed().work(values);
    record.calculated(worked);
    record.result("speed of the suspect veh. (#1)", worked[formulas::energy_speed().speed], formulas::Unit::mph_abbreviated);
    record.write_entry();
}

void record_entry_of_item_12_size(benchmark::State& state) {
    DiscardingSink sink;
    const RecordSettings settings{&sink, "CR 2026/118"};
    CaseRecord record(settings);
    for (auto _ : state) write_an_entry_like_item_12(record);
    state.counters["bytes"] = static_cast<double>(sink.bytes);
}

BENCHMARK(record_entry_of_item_12_size);

}  // namespace

}  // namespace korvanex::bench
