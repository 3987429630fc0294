#include "uncertainty/methods/parallel.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include "uncertainty/methods/progress_clock.h"

namespace korvanex::uncertainty {

namespace {

// Every signal held on this thread while it lasts.
class EverySignalHeld {
public:
    EverySignalHeld() {
        sigset_t every;
        sigfillset(&every);
        pthread_sigmask(SIG_BLOCK, &every, &previous_);
    }
    ~EverySignalHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    EverySignalHeld(const EverySignalHeld&) = delete;
    EverySignalHeld& operator=(const EverySignalHeld&) = delete;

private:
    sigset_t previous_{};
};

}  // namespace

unsigned usable_processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

Workers::Workers(unsigned threads) {
    // The threads start with the mask held, and keep it: a signal is the
    // calling thread's to answer, between its own steps.
    const EverySignalHeld held;
    try {
        for (unsigned i = 1; i < threads; ++i) threads_.emplace_back([this](const std::stop_token& stop) { serve(stop); });
    } catch (const std::system_error&) {
        // The results are the same bits on any number of threads.
    }
}

void Workers::take_work(IndexedWork work, std::size_t count) {
    try {
        for (std::size_t i; (i = next_.fetch_add(1)) < count;) work(i);
    } catch (...) {
        // The rest is not wanted: no thread takes more.
        next_.store(count);
        std::lock_guard lock(mutex_);
        if (!failure_) failure_ = std::current_exception();
    }
}

void Workers::serve(const std::stop_token& stop) {
    std::uint64_t seen = 0;
    for (;;) {
        const IndexedWork* work = nullptr;
        std::size_t count = 0;
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [&] { return round_ != seen; })) return;
            seen = round_;
            work = work_;
            count = count_;
            ++busy_;
        }
        if (work != nullptr) take_work(*work, count);
        std::lock_guard lock(mutex_);
        if (--busy_ == 0) finished_.notify_all();
    }
}

void Workers::for_each(std::size_t count, IndexedWork work) {
    // Waking the threads would cost more than one piece of work takes.
    if (count <= 1 || threads_.empty()) {
        for (std::size_t i = 0; i < count; ++i) work(i);
        return;
    }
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
    work_ = nullptr;
    count_ = 0;
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void run_monte_carlo(MonteCarlo& monte_carlo, Workers& workers, const std::function<void(double)>& progress) {
    std::atomic<std::size_t> chunks_done{0};
    const std::size_t chunks = monte_carlo.chunk_count();
    const std::thread::id caller = std::this_thread::get_id();
    auto next_report = ProgressClock::now() + progress_interval;
    workers.for_each(chunks, [&](std::size_t chunk) {
        monte_carlo.run_chunks(chunk, chunk + 1);
        const std::size_t done = chunks_done.fetch_add(1) + 1;
        if (std::this_thread::get_id() == caller && ProgressClock::now() >= next_report) {
            progress(static_cast<double>(done) / static_cast<double>(chunks));
            next_report = ProgressClock::now() + progress_interval;
        }
    });
}

}  // namespace korvanex::uncertainty
