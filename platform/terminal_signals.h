#pragma once
// The signals the terminal front end answers, turned into events that its
// waits poll for next to the keyboard: the break key (SIGINT, which also sets
// the break flag at once), a new window size (SIGWINCH), job control (SIGTSTP
// asks the program to give the terminal back and stop, SIGCONT to take it
// again) and every signal that would end the process (SIGTERM, SIGHUP,
// SIGQUIT, SIGPIPE, the real-time signals, ...), after which the program
// unwinds, gives the terminal back and ends by the same signal. The handlers
// only set flags and write to a pipe.

#include <string>

namespace korvanex {

struct SignalEventsPending {
    bool break_key = false;
    bool resized = false;
    bool stop = false;       // SIGTSTP, with no SIGCONT after it
    bool continued = false;  // SIGCONT, whether or not the program stopped itself
    int terminating_signal = 0;  // the signal that ends the process, 0 if none came; never taken away
};

class SignalEvents {
public:
    // Installs the handlers. Done before curses starts, so that curses leaves
    // these signals to us.
    SignalEvents();
    ~SignalEvents();  // puts the previous handlers back
    SignalEvents(const SignalEvents&) = delete;
    SignalEvents& operator=(const SignalEvents&) = delete;

    // Readable while an event waits to be taken.
    int descriptor() const;
    // True once after each SIGINT (or several before it was asked).
    bool take_break();
    bool break_pending() const;
    SignalEventsPending take();

    // Stops the process as SIGTSTP does by default; returns once it goes on
    // (or at once, where the kernel lets no stop happen: an orphaned group).
    void stop_process();
};

// "SIGTERM", "SIGRTMIN+3".
std::string signal_name(int signal);

// Ends the process by `signal`, as if its default action had been taken.
[[noreturn]] void end_by_signal(int signal);

}  // namespace korvanex
