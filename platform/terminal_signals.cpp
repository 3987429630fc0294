#include "platform/terminal_signals.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <span>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace korvanex {

namespace {

constexpr char break_event = 'I';
constexpr char resize_event = 'W';
constexpr char terminate_event = 'T';

struct Handled {
    int signal;
    char event;
};

// The break key, the window size, and every signal whose default action ends
// the process except the crash signals, which cannot wait for the next event
// (see crash_restore.h). The real-time signals follow at run time: SIGRTMIN
// is no constant.
constexpr std::array<Handled, 18> fixed_signals = {{
    {SIGINT, break_event},
    {SIGWINCH, resize_event},
    {SIGTERM, terminate_event},
    {SIGHUP, terminate_event},
    {SIGQUIT, terminate_event},
    {SIGPIPE, terminate_event},
    {SIGUSR1, terminate_event},
    {SIGUSR2, terminate_event},
    {SIGALRM, terminate_event},
    {SIGVTALRM, terminate_event},
    {SIGPROF, terminate_event},
    {SIGXCPU, terminate_event},
    {SIGXFSZ, terminate_event},
    {SIGSYS, terminate_event},
    {SIGTRAP, terminate_event},
    {SIGIO, terminate_event},
    {SIGPWR, terminate_event},
    {SIGSTKFLT, terminate_event},
}};

char event_of(int signal) {
    for (const Handled& handled : fixed_signals)
        if (handled.signal == signal) return handled.event;
    return terminate_event;  // a real-time signal
}

std::vector<int> handled_signals() {
    std::vector<int> signals;
    for (const Handled& handled : fixed_signals) signals.push_back(handled.signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) signals.push_back(signal);
    return signals;
}

std::array<int, 2> event_pipe = {-1, -1};
std::atomic<int> terminating_signal{0};
std::atomic<bool> break_pressed{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the break flag is set from a signal handler");
std::array<struct sigaction, NSIG> previous_actions{};
std::vector<int> installed;

void notify(char event) {
    const int saved_errno = errno;
    // A full pipe already holds a wake-up; losing this byte loses nothing.
    [[maybe_unused]] const auto written = write(event_pipe[1], &event, 1);
    errno = saved_errno;
}

void on_signal(int signal) {
    const char event = event_of(signal);
    if (event == break_event) break_pressed.store(true);
    if (event == terminate_event) terminating_signal.store(signal);
    notify(event);
}

// A signal ignored by whoever started the program stays ignored, as nohup
// wants it; only the break key and the window size are always ours.
bool ignored_by_parent(int signal, const struct sigaction& previous) {
    return previous.sa_handler == SIG_IGN && signal != SIGINT && signal != SIGWINCH;
}

}  // namespace

SignalEvents::SignalEvents() {
    if (pipe2(event_pipe.data(), O_NONBLOCK | O_CLOEXEC) != 0)
        throw std::runtime_error("cannot create the signal pipe");
    struct sigaction action{};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : handled_signals()) {
        struct sigaction& previous = previous_actions[static_cast<std::size_t>(signal)];
        sigaction(signal, nullptr, &previous);
        if (ignored_by_parent(signal, previous)) continue;
        sigaction(signal, &action, nullptr);
        installed.push_back(signal);
    }
}

SignalEvents::~SignalEvents() {
    for (const int signal : installed) sigaction(signal, &previous_actions[static_cast<std::size_t>(signal)], nullptr);
    installed.clear();
    close(event_pipe[0]);
    close(event_pipe[1]);
    event_pipe = {-1, -1};
}

int SignalEvents::descriptor() const { return event_pipe[0]; }

bool SignalEvents::take_break() { return break_pressed.exchange(false); }

SignalEventsPending SignalEvents::take() {
    SignalEventsPending pending;
    std::array<char, 64> events{};
    ssize_t count = 0;
    while ((count = read(event_pipe[0], events.data(), events.size())) > 0) {
        for (const char event : std::span(events.data(), static_cast<std::size_t>(count))) {
            pending.break_key |= event == break_event;
            pending.resized |= event == resize_event;
        }
    }
    pending.terminating_signal = terminating_signal.load();
    return pending;
}

}  // namespace korvanex
