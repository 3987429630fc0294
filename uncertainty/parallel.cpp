/*
 * Shares a numbered set of jobs among a pool of waiting threads and the calling thread, and runs
 * Monte Carlo chunks that way. A round is published under the mutex by changing the round number;
 * woken threads copy the job pointer and count, then draw indices from one shared atomic counter.
 * The caller draws indices too, then waits until no thread is busy, so the job it passed by
 * reference outlives its use.
 */
#include "uncertainty/parallel.h"

#include <chrono>

namespace korvanex::uncertainty {

namespace {
using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds progress_interval{100};
}  // namespace

Workers::Workers(unsigned threads) {
    // Counting starts at 1 because the caller takes a share itself: 4 gives three threads, and 0
    // or 1 gives none, leaving all work to the caller.
    for (unsigned i = 1; i < threads; ++i) threads_.emplace_back([this](const std::stop_token& stop) { serve(stop); });
}

void Workers::take_work(const std::function<void(std::size_t)>& work, std::size_t count) {
    // Each fetch_add hands out a different index, so no job runs twice; a thread stops at its
    // first index at or past the count.
    for (std::size_t i; (i = next_.fetch_add(1)) < count;) work(i);
}

void Workers::serve(const std::stop_token& stop) {
    std::uint64_t seen = 0;
    for (;;) {
        const std::function<void(std::size_t)>* work = nullptr;
        std::size_t count = 0;
        {
            std::unique_lock lock(mutex_);
            // False means stop was requested with no new round pending. Comparing round numbers
            // keeps spurious wake-ups from starting work.
            if (!wake_.wait(lock, stop, [&] { return round_ != seen; })) return;
            seen = round_;
            work = work_;
            count = count_;
            // Counted under the same lock as the copy, so for_each cannot see zero while this
            // thread holds a live pointer.
            ++busy_;
        }
        if (work != nullptr) take_work(*work, count);
        std::lock_guard lock(mutex_);
        if (--busy_ == 0) finished_.notify_all();
    }
}

void Workers::for_each(std::size_t count, const std::function<void(std::size_t)>& work) {
    {
        // A thread that woke too late for the last round may still be
        // finding it empty; the new round waits for it.
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [&] { return busy_ == 0; });
        work_ = &work;
        count_ = count;
        next_.store(0);
        ++round_;
    }
    wake_.notify_all();
    take_work(work, count);
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return busy_ == 0; });
    // A thread waking after this finds null and skips the work, which may no longer exist.
    work_ = nullptr;
    count_ = 0;
}

bool run_monte_carlo(MonteCarlo& monte_carlo, Workers& workers, const std::atomic<bool>& cancelled,
                     const std::function<void(double)>& progress) {
    std::atomic<std::size_t> chunks_done{0};
    const std::size_t chunks = monte_carlo.chunk_count();
    const std::thread::id caller = std::this_thread::get_id();
    auto next_report = Clock::now() + progress_interval;
    workers.for_each(chunks, [&](std::size_t chunk) {
        // Remaining indices are still drawn but cost almost nothing, and uncounted chunks make the
        // final comparison fail.
        if (cancelled.load(std::memory_order_relaxed)) return;
        monte_carlo.run_chunks(chunk, chunk + 1);
        const std::size_t done = chunks_done.fetch_add(1) + 1;
        // Only the calling thread reads or writes next_report, so it needs no lock.
        if (std::this_thread::get_id() == caller && Clock::now() >= next_report) {
            progress(static_cast<double>(done) / static_cast<double>(chunks));
            next_report = Clock::now() + progress_interval;
        }
    });
    return !cancelled.load() && chunks_done.load() == chunks;
}

}  // namespace korvanex::uncertainty
