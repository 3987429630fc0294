#pragma once
// The Device on a real terminal, through ncursesw: the grid shown in the
// terminal's cells and colours, the keyboard read with its keys mapped to the
// PC's, the break key from Ctrl-C, pauses that really wait, the bell. Its
// loop runs the program, resuming it as each key, or each pause's end, comes.
// Constructing it takes over the terminal; destroying it gives the terminal
// back and leaves the last screen readable on it. Job control gives it back
// and takes it again; a signal that ends the program is thrown from a wait
// into the program as EndedBySignal. It also waits for the record file's
// lock, and for a record device that takes no more for now, with the
// keyboard and the signals watched all the while.

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

#include "interfaces/device.h"
#include "platform/lock_wait.h"

namespace korvanex {

// The program cannot run here: not a terminal, or not one it can drive. The
// message is one line for standard error.
struct TerminalUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class CursesTerminal;

class TerminalDevice final : public Device, public LockWait {
public:
    TerminalDevice();  // throws TerminalUnavailable
    ~TerminalDevice() override;
    TerminalDevice(const TerminalDevice&) = delete;
    TerminalDevice& operator=(const TerminalDevice&) = delete;

    // Runs the program until it ends, and gives its exit status.
    int run(Task<int> program);

    void present(const Screen& screen) override;
    void beep() override;
    bool take_break() override;

    bool wait_for_lock(std::string_view path, std::chrono::steady_clock::duration waited) override;
    bool wait_for_write(std::string_view path, std::chrono::steady_clock::duration waited) override;
    void lock_wait_ended() noexcept override;

private:
    void waiting() override;
    void resume_when_due();

    std::unique_ptr<CursesTerminal> terminal_;
    std::chrono::steady_clock::duration pause_left_{};
};

}  // namespace korvanex
