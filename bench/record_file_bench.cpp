// The time an entry of the case record costs: the whole of write_entry into a
// file on this machine's disk, and its two parts apart, the locked append
// (done as write_entry does it) and the fsync after it.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/record_file.h"

namespace korvanex::bench {

namespace {

// In the working folder rather than a temporary one, which may be in memory
// and make fsync cost nothing.
class ScratchFile {
public:
    ScratchFile() : path_("korvanex-bench-record-" + std::to_string(getpid()) + ".txt") {}
    ~ScratchFile() { std::remove(path_.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::string entry_of(benchmark::State& state) {
    std::string entry;
    while (entry.size() < static_cast<std::size_t>(state.range(0))) entry += std::string(79, 'x') + "\n";
    return entry;
}

void record_write_entry(benchmark::State& state) {
    const ScratchFile file;
    RecordFile record(file.path());
    const std::string entry = entry_of(state);
    for (auto _ : state) record.write_entry(entry);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(record_write_entry)->Arg(1024)->Arg(4096)->Unit(benchmark::kMicrosecond)->UseRealTime();

void locked_append_alone(benchmark::State& state) {
    const ScratchFile file;
    const int descriptor = open(file.path().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    const std::string entry = entry_of(state);
    for (auto _ : state) {
        flock(descriptor, LOCK_EX);
        benchmark::DoNotOptimize(write(descriptor, entry.data(), entry.size()));
        flock(descriptor, LOCK_UN);
    }
    close(descriptor);
}
BENCHMARK(locked_append_alone)->Arg(1024)->Arg(4096)->Unit(benchmark::kMicrosecond)->UseRealTime();

void fsync_after_an_append(benchmark::State& state) {
    const ScratchFile file;
    const int descriptor = open(file.path().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    const std::string entry = entry_of(state);
    for (auto _ : state) {
        state.PauseTiming();
        benchmark::DoNotOptimize(write(descriptor, entry.data(), entry.size()));
        state.ResumeTiming();
        benchmark::DoNotOptimize(fsync(descriptor));
    }
    close(descriptor);
}
BENCHMARK(fsync_after_an_append)->Arg(1024)->Arg(4096)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

}  // namespace korvanex::bench
