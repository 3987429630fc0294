#pragma once
// A Monte Carlo run on several threads, for the editions that have them.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "uncertainty/methods/monte_carlo.h"

namespace korvanex::uncertainty {

// The processors this process may run on (its affinity), at least one.
unsigned usable_processors();

// Threads kept for a whole run (a batch's every line), the calling one among
// them, so that the many short steps of the statistics do not each start
// threads of their own.
class Workers {
public:
    // At most `threads`, fewer where the system lets no more start. Signals
    // are left to the calling thread. Stopping the threads is the jthreads'
    // own: each is asked to stop, which wakes it, and joined.
    explicit Workers(unsigned threads);
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    unsigned threads() const { return static_cast<unsigned>(threads_.size()) + 1; }

    // Runs work(0), ..., work(count - 1) over the threads and returns when
    // every one has run; a single one runs on the calling thread alone. The
    // first exception thrown by work, on any thread, is thrown here once
    // the others have stopped, the rest of the work not done.
    void for_each(std::size_t count, IndexedWork work);
    const ParallelFor& parallel_for() const { return parallel_; }

private:
    class Shared final : public ParallelFor {
    public:
        explicit Shared(Workers& workers) : workers_(workers) {}
        void operator()(std::size_t count, IndexedWork work) const override { workers_.for_each(count, work); }

    private:
        Workers& workers_;
    };

    void take_work(IndexedWork work, std::size_t count);
    void serve(const std::stop_token& stop);

    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::condition_variable finished_;
    const IndexedWork* work_ = nullptr;
    std::size_t count_ = 0;
    std::atomic<std::size_t> next_{0};
    std::uint64_t round_ = 0;
    unsigned busy_ = 0;
    std::exception_ptr failure_;
    std::vector<std::jthread> threads_;
    Shared parallel_{*this};
};

// Runs every chunk on the workers; the calling thread tells `progress` the
// share done about ten times a second.
void run_monte_carlo(MonteCarlo& monte_carlo, Workers& workers, const std::function<void(double)>& progress);

}  // namespace korvanex::uncertainty
