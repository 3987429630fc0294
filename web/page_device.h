#pragma once
// The Device in a web page: the grid drawn into the page's rows, the keys
// that the page's script collects, the break key as a flag the script sets,
// pauses and waits that suspend the program (Asyncify) until the page wakes
// it, and the beep through Web Audio. Runs only in the WebAssembly build.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "interfaces/device.h"
#include "console/screen.h"

namespace korvanex {

class PageDevice final : public Device {
public:
    void present(const Screen& screen) override;
    std::optional<Key> wait_for_key() override;
    bool take_break() override;
    void sleep(std::chrono::microseconds duration) override;
    void beep() override;
    void asking(AnswerKind kind) override;

private:
    std::array<std::uint32_t, Screen::rows * Screen::columns> cells_{};  // as the page gets them
};

// The end of a run as the page shows it: the status on the grid's element
// and a button that starts the next run, which this waits for.
void show_exit_status(int status);
void wait_for_start_again();

}  // namespace korvanex
