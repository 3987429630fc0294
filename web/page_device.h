#pragma once
// The Device in a web page: the grid drawn into the page's rows, the keys
// that the page's script collects, the break key as a flag the script sets,
// the beep through Web Audio. The program's waits are the page's events: a
// wait for a key asks the page for the next one, a pause sets a timer, and
// the page calls back into the module when the key or the time comes, which
// resumes the program. Runs only in the WebAssembly build.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "interfaces/device.h"
#include "interfaces/task.h"
#include "console/screen.h"

namespace korvanex {

class PageDevice final : public Device {
public:
    void present(const Screen& screen) override;
    bool take_break() override;
    void beep() override;
    void asking(AnswerKind kind) override;

    // From the page's events: a key by its name, or none when the page woke
    // the program without one (the break key); the end of a pause.
    void key_came(std::optional<std::string_view> name);
    void pause_ended() { resume_after_pause(); }

private:
    void waiting() override;

    std::array<std::uint32_t, Screen::rows * Screen::columns> cells_{};  // as the page gets them
};

// A run of the program on the page's device.
using PageProgram = Task<int>(PageDevice& page);

// Runs the program in the page: a run now, with a device of its own, and
// each time the page's "Start again" is pressed after the last one ended,
// another with all of its state made afresh. Returns at once; the page's
// events go on with it.
void run_in_page(PageProgram& program);

}  // namespace korvanex
