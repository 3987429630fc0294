// Exhaustive checks of the number rules over every positive Real: the square
// root against an integer reference, the display text against an independent
// implementation, and the reading back of every text as an answer.

#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "numbers/answer.h"
#include "numbers/display.h"
#include "numbers/real.h"
#include "tools/verify/reference_display.h"
#include "tools/verify/square_root_reference.h"

namespace korvanex::verify {

namespace {

constexpr int lowest_exponent = -127;
constexpr int highest_exponent = 127;
constexpr int exponent_count = highest_exponent - lowest_exponent + 1;
// The top one of the 24 bits is set in every significand, so each value occurs under exactly one
// exponent.
constexpr std::uint32_t lowest_significand = 1u << 23;
constexpr std::uint32_t significand_end = 1u << 24;
// Limits the printed lines only; failures beyond it are still counted.
constexpr std::size_t failures_shown = 20;

// Each worker fills its own Counts, so the fields need no lock; run() adds them up after the join.
// One value can fail up to three checks, so failures() may exceed checked.
struct Counts {
    std::uint64_t checked = 0;
    std::uint64_t root_failures = 0;
    std::uint64_t display_failures = 0;
    std::uint64_t read_back_failures = 0;

    std::uint64_t failures() const { return root_failures + display_failures + read_back_failures; }
    void add(const Counts& other) {
        checked += other.checked;
        root_failures += other.root_failures;
        display_failures += other.display_failures;
        read_back_failures += other.read_back_failures;
    }
};

class FailureLog {
public:
    void report(const char* check, Real x, const std::string& expected, const std::string& found) {
        // Held during the printf too, so the limit and the output stay consistent between workers.
        const std::lock_guard lock(mutex_);
        if (++reported_ > failures_shown) return;
        std::printf("FAIL %s of %a: expected \"%s\", found \"%s\"\n", check, x.to_double(), expected.c_str(),
                    found.c_str());
    }

private:
    std::mutex mutex_;
    std::size_t reported_ = 0;
};

// A table in place of a pow call for every value checked. The index is not range checked:
// reads_back asks for powers from about -46 to 32, well inside the table.
class PowersOfTen {
public:
    PowersOfTen() {
        for (int n = lowest; n <= highest; ++n) values_[n - lowest] = std::pow(10.0, n);
    }
    double operator[](int n) const { return values_[n - lowest]; }

private:
    static constexpr int lowest = -60;
    static constexpr int highest = 60;
    std::array<double, highest - lowest + 1> values_{};
};

const PowersOfTen powers_of_ten;

// Hexadecimal notation shows a double exactly, so two roots that differ in the last bit also
// differ in the log.
std::string as_text(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

// The largest Reals show as 1.701412E+38, above the largest Real: read back,
// such a text rounds to 2^127 and is an overflow.
bool names_too_large_a_value(const std::string& text) {
    // The bound is the midpoint between the largest 24-bit value below 2^127 and 2^127 itself.
    return std::strtod(text.c_str(), nullptr) >= 0x1.ffffffp126;
}

// Seven digits cannot tell every 24-bit value apart, so the answer read from
// a text need not be x itself: it may lie as far from x as the display's two
// roundings (half a unit of the seventh digit, and up to two units of the
// integer N) and the reading's own rounding (1.5 units in y's last place).
bool reads_back(Real x, const ReferenceDisplay& shown, int k) {
    std::optional<Real> y;
    try {
        y = convert_number_answer(shown.text, {});
    } catch (const RuntimeError& error) {
        // An overflow passes only if the text really names too large a value; any other error code
        // is a failure.
        return error.code() == ErrorCode::overflow && names_too_large_a_value(shown.text);
    }
    // x is positive, so reading back nothing or zero is wrong, and zero would have no usable ilogb
    // below.
    if (!y || is_zero(*y)) return false;
    const double read = y->to_double();
    const double unit_in_last_place = std::ldexp(1.0, std::ilogb(read) - 23);
    // For x = 1.5, k is 8 and last_place is -6, so the allowance is 0.5e-6 + 2e-8 + 1.5 * 2^-23,
    // about 7.0e-7.
    const double allowed = 0.5 * powers_of_ten[shown.last_place] + 2 * powers_of_ten[-k] + 1.5 * unit_in_last_place;
    return std::fabs(read - x.to_double()) <= allowed;
}

// Walks all 2^23 significands of one exponent. The scale is worked out once, outside the loop,
// because it depends on the exponent alone.
Counts check_exponent(int exponent, FailureLog& log) {
    Counts counts;
    const ExponentScale scale = scale_of_exponent(exponent);
    const double unit = std::ldexp(1.0, exponent - 24);
    for (std::uint32_t m = lowest_significand; m < significand_end; ++m) {
        // m * unit is exact in a double, as m has 24 bits and unit is a power of two. For exponent
        // 1, m = 2^23 gives 1.0.
        const Real x = Real::rounded(m * unit).at({});
        ++counts.checked;

        const double root = square_root(x).at({}).to_double();
        const double expected_root = reference_square_root(m, exponent);
        // Compared without a tolerance: the reference is the correctly rounded root, so one
        // differing bit is a failure.
        if (root != expected_root) {
            ++counts.root_failures;
            log.report("square root", x, as_text(expected_root), as_text(root));
        }

        const ReferenceDisplay shown = reference_display(m, exponent, scale);
        const std::string text = real_to_text(x);
        if (text != shown.text) {
            ++counts.display_failures;
            log.report("display", x, shown.text, text);
        }

        // Reads the reference text, not the one from real_to_text, so a display failure does not
        // cause a second failure here.
        if (!reads_back(x, shown, scale.k)) {
            ++counts.read_back_failures;
            log.report("reading back", x, "within the display's precision", shown.text);
        }
    }
    return counts;
}

struct Progress {
    std::atomic<int> next_exponent{lowest_exponent};
    std::atomic<int> exponents_done{0};
    std::atomic<std::uint64_t> failures{0};
};

void worker(Progress& progress, Counts& counts, FailureLog& log) {
    // The atomic increment hands each exponent to one worker, and a worker that finishes early
    // simply takes the next. Each worker stops on its first number above highest_exponent.
    for (int exponent = progress.next_exponent++; exponent <= highest_exponent;
         exponent = progress.next_exponent++) {
        const Counts exponent_counts = check_exponent(exponent, log);
        counts.add(exponent_counts);
        progress.failures += exponent_counts.failures();
        // Raised after failures, and report_until_done reads the two in the opposite order, so a
        // progress line includes the failures of all the exponents it calls done.
        ++progress.exponents_done;
    }
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The cores this process may run on (fewer than the machine's under taskset).
unsigned usable_cores() {
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) return static_cast<unsigned>(CPU_COUNT(&cores));
    // hardware_concurrency may return 0 when the number is unknown, and run() needs at least one
    // worker.
    return std::max(std::thread::hardware_concurrency(), 1u);
}

void report_until_done(const Progress& progress, std::chrono::steady_clock::time_point start) {
    constexpr int report_step = 15;
    for (int reported = 0; reported < exponent_count;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const int done = progress.exponents_done;
        // Stays silent until 15 more exponents are done, except at the end: after a line at 240,
        // the next comes at 255 and ends the loop.
        if (done < reported + report_step && done < exponent_count) continue;
        reported = done;
        std::printf("%3d of %d exponents done, %llu failures, %.0f s\n", done, exponent_count,
                    static_cast<unsigned long long>(progress.failures.load()), seconds_since(start));
        std::fflush(stdout);
    }
}

int run() {
    const auto start = std::chrono::steady_clock::now();
    const unsigned thread_count = std::min(usable_cores(), unsigned{exponent_count});
    std::printf("checking %d exponents of 2^23 significands each on %u threads\n", exponent_count, thread_count);
    std::fflush(stdout);

    Progress progress;
    FailureLog log;
    // Sized before any thread starts, because the workers hold references to its elements and
    // growth would move them.
    std::vector<Counts> counts(thread_count);
    std::vector<std::thread> threads;
    for (Counts& share : counts) threads.emplace_back(worker, std::ref(progress), std::ref(share), std::ref(log));
    report_until_done(progress, start);
    // The shares are plain integers, so they may be read only once their workers have ended.
    for (std::thread& thread : threads) thread.join();

    Counts total;
    for (const Counts& share : counts) total.add(share);
    std::printf("checked %llu values in %.1f s: %llu square root, %llu display, %llu reading-back failures\n",
                static_cast<unsigned long long>(total.checked), seconds_since(start),
                static_cast<unsigned long long>(total.root_failures),
                static_cast<unsigned long long>(total.display_failures),
                static_cast<unsigned long long>(total.read_back_failures));
    return total.failures() == 0 ? 0 : 1;
}

}  // namespace

}  // namespace korvanex::verify

int main() { return korvanex::verify::run(); }
