#pragma once
// The clock a long run's progress is timed by. The standard library's steady
// clock may throw a system_error when the clock cannot be read, which would
// bring the error categories' messages, and printf to write them, into the
// page's module; the monotonic clock read here has no such failure.

#include <chrono>

#include <time.h>

namespace korvanex::uncertainty {

struct ProgressClock {
    using time_point = std::chrono::steady_clock::time_point;
    static time_point now() noexcept {
        timespec time{};
        clock_gettime(CLOCK_MONOTONIC, &time);
        return time_point(std::chrono::duration_cast<time_point::duration>(std::chrono::seconds(time.tv_sec) +
                                                                            std::chrono::nanoseconds(time.tv_nsec)));
    }
};

inline constexpr std::chrono::milliseconds progress_interval{100};

}  // namespace korvanex::uncertainty
