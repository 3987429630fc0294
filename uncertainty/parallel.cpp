#include "uncertainty/parallel.h"

#include <chrono>
#include <thread>
#include <vector>

namespace korvanex::uncertainty {

namespace {
using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds progress_interval{100};
}  // namespace

bool run_monte_carlo(MonteCarlo& monte_carlo, unsigned threads, const std::atomic<bool>& cancelled,
                     const std::function<void(double)>& progress) {
    std::atomic<std::size_t> next_chunk{0};
    std::atomic<std::size_t> chunks_done{0};
    const std::size_t chunks = monte_carlo.chunk_count();
    const auto work = [&](bool reporting) {
        auto next_report = Clock::now() + progress_interval;
        for (;;) {
            if (cancelled.load(std::memory_order_relaxed)) return;
            const std::size_t chunk = next_chunk.fetch_add(1);
            if (chunk >= chunks) return;
            monte_carlo.run_chunks(chunk, chunk + 1);
            const std::size_t done = chunks_done.fetch_add(1) + 1;
            if (reporting && Clock::now() >= next_report) {
                progress(static_cast<double>(done) / static_cast<double>(chunks));
                next_report = Clock::now() + progress_interval;
            }
        }
    };
    std::vector<std::jthread> helpers;
    for (unsigned i = 1; i < threads; ++i) helpers.emplace_back(work, false);
    work(true);
    helpers.clear();
    return !cancelled.load() && chunks_done.load() == chunks;
}

ParallelFor on_threads(unsigned threads) {
    return [threads](std::size_t count, const std::function<void(std::size_t)>& work) {
        std::atomic<std::size_t> next{0};
        const auto take = [&] {
            for (std::size_t i; (i = next.fetch_add(1)) < count;) work(i);
        };
        std::vector<std::jthread> helpers;
        for (unsigned i = 1; i < std::min<std::size_t>(threads, count); ++i) helpers.emplace_back(take);
        take();
    };
}

}  // namespace korvanex::uncertainty
