// Building a case-record entry of item 12's size: nine answers, eleven
// formulas of two to five symbols, a result, the entry handed to a sink.

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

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

void write_an_entry_like_item_12(CaseRecord& record) {
    record.begin(12, "FIND SPEED BY KINETIC ENERGY");
    for (const char* question : {"WHAT IS THE WEIGHT OF VEH.#1 (SUSP VEH)", "WHAT IS THE WEIGHT OF VEH.#2",
                                 "WHAT IS THE DRAG FACTOR", "LEFT FRONT", "RIGHT FRONT", "RIGHT REAR", "LEFT REAR",
                                 "ENTER DISTANCE (IN FT.) #2 MOVED SIDEWAYS BY #1", "ENTER 0 IF NONE"}) {
        record.answered(question, "3000");
    }
    const Symbol w = {"W1", "weight of veh. #1", "LBS.", 3000_r};
    const Symbol f = {"f", "drag factor", "", 0.7_r};
    const Symbol e = {"ELF", "energy of the left front skid", "FT.-LBS.", 31500_r};
    for (int i = 0; i < 4; ++i) record.formula("WF = W1 × .3", {{"WF", "weight on a front wheel", "LBS.", 900_r}, w});
    for (int i = 0; i < 4; ++i) record.formula("ELF = LF × f × WF", {e, {"LF", "left front skid", "FEET", 50_r}, f, w});
    for (int i = 0; i < 3; ++i) record.formula("EK = ELF + ELF + ELF + ELF", {e, e, e, e, e});
    record.result("speed of the suspect veh. (#1)", 35.31011_r, "MPH");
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
