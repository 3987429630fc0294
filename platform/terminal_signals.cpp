#include "numbers/checked.h"
#include "platform/terminal_signals.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <span>
#include <stdexcept>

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
constexpr std::array<Handled, 4> handled_signals = {{
    {SIGINT, break_event},
    {SIGWINCH, resize_event},
    {SIGTERM, terminate_event},
    {SIGHUP, terminate_event},
}};

std::array<int, 2> event_pipe = {-1, -1};
std::atomic<int> terminating_signal{0};
std::atomic<bool> break_pressed{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the break flag is set from a signal handler");
std::array<struct sigaction, handled_signals.size()> previous_actions{};

void notify(char event) {
    const int saved_errno = errno;
    // A full pipe already holds a wake-up; losing this byte loses nothing.
    [[maybe_unused]] const auto written = write(event_pipe[1], &event, 1);
    errno = saved_errno;
}

void on_signal(int signal) {
    for (const Handled& handled : handled_signals) {
        if (handled.signal != signal) continue;
        if (handled.event == break_event) break_pressed.store(true);
        if (handled.event == terminate_event) terminating_signal.store(signal);
        notify(handled.event);
    }
}

}  // namespace

SignalEvents::SignalEvents() {
    if (pipe2(event_pipe.data(), O_NONBLOCK | O_CLOEXEC) != 0)
        throw std::runtime_error("cannot create the signal pipe");
    struct sigaction action{};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < handled_signals.size(); ++i)
        sigaction(handled_signals[i].signal, &action, &previous_actions[i]);
}

SignalEvents::~SignalEvents() {
    for (std::size_t i = 0; i < handled_signals.size(); ++i)
        sigaction(handled_signals[i].signal, &previous_actions[i], nullptr);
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
        for (const char event : std::span(events).first(checked_cast<std::size_t>(count))) {
            pending.break_key |= event == break_event;
            pending.resized |= event == resize_event;
        }
    }
    pending.terminating_signal = terminating_signal.load();
    return pending;
}

}  // namespace korvanex
