#pragma once
// A Monte Carlo run on several threads, for the editions that have them.

#include <atomic>
#include <functional>

#include "uncertainty/monte_carlo.h"

namespace korvanex::uncertainty {

// Runs every chunk on `threads` threads, the calling one among them, which
// tells `progress` the share done about ten times a second. False when
// `cancelled` was set before the end.
bool run_monte_carlo(MonteCarlo& monte_carlo, unsigned threads, const std::atomic<bool>& cancelled,
                     const std::function<void(double)>& progress);

// Work shared out over `threads` threads, the calling one among them.
ParallelFor on_threads(unsigned threads);

}  // namespace korvanex::uncertainty
