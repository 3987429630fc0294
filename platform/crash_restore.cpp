/*
 * Puts a terminal back in order from inside a signal handler. The constructor gives the handler
 * its own stack and installs it for each signal in the list, keeping the earlier actions. arm
 * copies bytes, descriptor and modes into static storage that every object shares, and raises the
 * flag last; the handler uses the copies only if it finds the flag up. The destructor lowers the
 * flag before it reinstates the earlier actions and stack.
 */
#include "platform/crash_restore.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>

#include <unistd.h>

namespace korvanex {

namespace {

constexpr std::array<int, 5> crash_signals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Everything the handler uses is set up beforehand, in static storage.
std::array<char, 512> saved_sequences{};
std::size_t saved_length = 0;
int saved_descriptor = -1;
termios saved_modes{};
std::atomic<bool> armed{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read in a signal handler");

// Large enough for the handler even after a stack overflow.
alignas(16) std::array<char, 64 * 1024> crash_stack{};
stack_t previous_stack{};
std::array<struct sigaction, crash_signals.size()> previous_actions{};

// A short write is carried on from where it stopped. Any failure but EINTR gives up, so that the
// handler still gets to the modes.
void write_saved_sequences() {
    std::size_t done = 0;
    while (done < saved_length) {
        const ssize_t written = write(saved_descriptor, saved_sequences.data() + done, saved_length - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        done += static_cast<std::size_t>(written);
    }
}

void on_crash(int signal) {
    // The exchange lets the restoring start once per arming: another signal during it finds false
    // and goes straight to its default action.
    if (armed.exchange(false)) {
        write_saved_sequences();
        tcsetattr(saved_descriptor, TCSANOW, &saved_modes);
    }
    // Without this the raise below would lead back into this handler.
    struct sigaction default_action{};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(signal, &default_action, nullptr);
    // Blocked until the handler returns; then it ends the process.
    raise(signal);
}

}  // namespace

CrashRestore::CrashRestore() {
    stack_t stack{};
    stack.ss_sp = crash_stack.data();
    stack.ss_size = crash_stack.size();
    sigaltstack(&stack, &previous_stack);
    struct sigaction action{};
    action.sa_handler = on_crash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK;
    for (std::size_t i = 0; i < crash_signals.size(); ++i) sigaction(crash_signals[i], &action, &previous_actions[i]);
}

CrashRestore::~CrashRestore() {
    disarm();
    for (std::size_t i = 0; i < crash_signals.size(); ++i) sigaction(crash_signals[i], &previous_actions[i], nullptr);
    sigaltstack(&previous_stack, nullptr);
}

void CrashRestore::arm(int descriptor, std::string_view sequences, const termios& modes) {
    saved_length = std::min(sequences.size(), saved_sequences.size());
    std::copy_n(sequences.begin(), saved_length, saved_sequences.begin());
    saved_descriptor = descriptor;
    saved_modes = modes;
    armed.store(true);
}

void CrashRestore::disarm() { armed.store(false); }

}  // namespace korvanex
