#pragma once
// The signals the terminal front end answers, turned into events that its
// waits poll for next to the keyboard: the break key (SIGINT, which also sets
// the break flag at once), a new window size (SIGWINCH) and every signal
// that would end the process (SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, the real-time
// signals, ...), after which the terminal is given back and the process ends
// by the same signal. The handlers only set flags and write to a pipe.

namespace korvanex {

struct SignalEventsPending {
    bool break_key = false;
    bool resized = false;
    int terminating_signal = 0;  // the signal that ends the process, 0 if none came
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
    SignalEventsPending take();
};

}  // namespace korvanex
