/*
 * Turns asynchronous signals into events that a poll loop can pick up. The handler sets atomic
 * flags and then writes one byte to a non-blocking pipe; the read end is what descriptor()
 * returns, and take() empties it and collects the flags into one SignalEventsPending. Flags, pipe
 * and saved actions are file-level state, so only one SignalEvents can live at a time. Stopping
 * and ending work alike: the default action goes back in, the signal is unblocked, and the process
 * raises it on itself.
 */
#include "platform/terminal_signals.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace korvanex {

namespace {

constexpr char break_event = 'I';
constexpr char resize_event = 'W';
constexpr char stop_event = 'Z';
constexpr char continue_event = 'C';
constexpr char terminate_event = 'T';

struct Handled {
    int signal;
    char event;
    const char* name;
};

// The break key, the window size, job control, and every signal whose default
// action ends the process except the crash signals, which cannot wait for the
// next event (see crash_restore.h). The real-time signals follow at run time:
// SIGRTMIN is no constant.
constexpr std::array<Handled, 20> fixed_signals = {{
    {SIGINT, break_event, "SIGINT"},
    {SIGWINCH, resize_event, "SIGWINCH"},
    {SIGTSTP, stop_event, "SIGTSTP"},
    {SIGCONT, continue_event, "SIGCONT"},
    {SIGTERM, terminate_event, "SIGTERM"},
    {SIGHUP, terminate_event, "SIGHUP"},
    {SIGQUIT, terminate_event, "SIGQUIT"},
    {SIGPIPE, terminate_event, "SIGPIPE"},
    {SIGUSR1, terminate_event, "SIGUSR1"},
    {SIGUSR2, terminate_event, "SIGUSR2"},
    {SIGALRM, terminate_event, "SIGALRM"},
    {SIGVTALRM, terminate_event, "SIGVTALRM"},
    {SIGPROF, terminate_event, "SIGPROF"},
    {SIGXCPU, terminate_event, "SIGXCPU"},
    {SIGXFSZ, terminate_event, "SIGXFSZ"},
    {SIGSYS, terminate_event, "SIGSYS"},
    {SIGTRAP, terminate_event, "SIGTRAP"},
    {SIGIO, terminate_event, "SIGIO"},
    {SIGPWR, terminate_event, "SIGPWR"},
    {SIGSTKFLT, terminate_event, "SIGSTKFLT"},
}};

const Handled* fixed_signal(int signal) {
    for (const Handled& handled : fixed_signals)
        if (handled.signal == signal) return &handled;
    return nullptr;
}

char event_of(int signal) {
    const Handled* handled = fixed_signal(signal);
    return handled == nullptr ? terminate_event : handled->event;  // a real-time signal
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
std::atomic<bool> stop_asked{false};  // a SIGCONT after the SIGTSTP takes it back
std::atomic<bool> continued{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flags are set from a signal handler");
std::array<struct sigaction, NSIG> previous_actions{};
std::vector<int> installed;

void notify(char event) {
    // The handler can interrupt code between a failing call and its look at errno, and write may
    // change errno.
    const int saved_errno = errno;
    // A full pipe already holds a wake-up; losing this byte loses nothing.
    [[maybe_unused]] const auto written = write(event_pipe[1], &event, 1);
    errno = saved_errno;
}

void on_signal(int signal) {
    // The flags are stored before the byte is written, so whoever the pipe wakes finds them
    // already set.
    const char event = event_of(signal);
    if (event == break_event) break_pressed.store(true);
    if (event == terminate_event) terminating_signal.store(signal);
    if (event == stop_event) stop_asked.store(true);
    if (event == continue_event) {
        // A SIGCONT cancels a stop not yet acted on, so SIGTSTP followed by SIGCONT before take()
        // reports continued but no stop.
        stop_asked.store(false);
        continued.store(true);
    }
    notify(event);
}

// A signal ignored by whoever started the program stays ignored, as nohup
// wants it; only the break key, the window size and SIGCONT are always ours.
bool ignored_by_parent(int signal, const struct sigaction& previous) {
    return previous.sa_handler == SIG_IGN && signal != SIGINT && signal != SIGWINCH && signal != SIGCONT;
}

struct sigaction handler_action() {
    struct sigaction action{};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return action;
}

void set_default_action(int signal) {
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

// A raised signal that is blocked would only stay pending, and the caller would run on as if
// nothing had happened.
void unblock(int signal) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, signal);
    pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

}  // namespace

SignalEvents::SignalEvents() {
    // Non-blocking on both ends: a handler must not hang on a full pipe, and the read loop in
    // take() ends when the pipe is empty. Close-on-exec keeps the pipe out of programs started
    // from here.
    if (pipe2(event_pipe.data(), O_NONBLOCK | O_CLOEXEC) != 0)
        throw std::runtime_error("cannot create the signal pipe");
    const struct sigaction action = handler_action();
    for (const int signal : handled_signals()) {
        struct sigaction& previous = previous_actions[static_cast<std::size_t>(signal)];
        sigaction(signal, nullptr, &previous);
        if (ignored_by_parent(signal, previous)) continue;
        sigaction(signal, &action, nullptr);
        installed.push_back(signal);
    }
}

SignalEvents::~SignalEvents() {
    // Handlers go back before the pipe closes; otherwise a signal in between would write to a
    // closed descriptor.
    for (const int signal : installed) sigaction(signal, &previous_actions[static_cast<std::size_t>(signal)], nullptr);
    installed.clear();
    close(event_pipe[0]);
    close(event_pipe[1]);
    event_pipe = {-1, -1};
}

int SignalEvents::descriptor() const { return event_pipe[0]; }

// Reading and clearing are one atomic step, so a SIGINT cannot slip in between and be wiped out.
bool SignalEvents::take_break() { return break_pressed.exchange(false); }

bool SignalEvents::break_pending() const { return break_pressed.load(); }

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
    // The flags are read after the pipe is drained. A signal landing in between leaves its byte
    // behind and costs one needless wake-up; the other order could swallow the byte and leave the
    // flag unnoticed.
    pending.stop = stop_asked.exchange(false);
    pending.continued = continued.exchange(false);
    pending.terminating_signal = terminating_signal.load();
    return pending;
}

void SignalEvents::stop_process() {
    // With the default action in place, raise stops the process here and returns after it is
    // continued. The handler is installed again only then, for the next SIGTSTP.
    set_default_action(SIGTSTP);
    unblock(SIGTSTP);
    raise(SIGTSTP);
    // Going on: the SIGCONT that did it has nothing left to do.
    continued.store(false);
    const struct sigaction action = handler_action();
    sigaction(SIGTSTP, &action, nullptr);
}

std::string signal_name(int signal) {
    if (const Handled* handled = fixed_signal(signal)) return handled->name;
    if (signal == SIGRTMAX) return "SIGRTMAX";
    if (signal == SIGRTMIN) return "SIGRTMIN";
    if (signal > SIGRTMIN && signal < SIGRTMAX) return "SIGRTMIN+" + std::to_string(signal - SIGRTMIN);
    return "signal " + std::to_string(signal);
}

void end_by_signal(int signal) {
    set_default_action(signal);
    unblock(signal);
    raise(signal);
    // For SIGWINCH, 28 on x86 Linux and ignored by default, the exit status is 128 + 28 = 156, the
    // way shells report a death by signal.
    std::_Exit(128 + signal);  // a signal its default action does not end the process with
}

}  // namespace korvanex
