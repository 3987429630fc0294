#pragma once
// A crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) still gives the terminal
// back: its handler runs on a stack of its own, writes the saved sequences
// that leave the alternate screen and show the cursor, sets the saved
// terminal modes again, and lets the same signal end the process, so that a
// core dump is still made. It does only what is safe in a signal handler.

#include <string_view>

#include <termios.h>

namespace korvanex {

class CrashRestore {
public:
    CrashRestore();   // installs the handlers, not yet armed
    ~CrashRestore();  // disarms and puts the previous handlers back
    CrashRestore(const CrashRestore&) = delete;
    CrashRestore& operator=(const CrashRestore&) = delete;

    // From now on a crash writes `sequences` to `descriptor` and sets `modes`
    // on it. Sequences longer than the saved room are cut.
    void arm(int descriptor, std::string_view sequences, const termios& modes);
    // The terminal has been given back in order; a crash has nothing to undo.
    void disarm();
};

}  // namespace korvanex
