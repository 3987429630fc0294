#pragma once
// Line input and soft keys: a prompt with "? ", one edited answer line of up
// to 255 characters, its conversion, and "?Redo from start" until it is
// accepted. Function keys may type texts; the break key ends the program.

#include <array>
#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

#include "console/device.h"
#include "console/key.h"
#include "console/screen.h"
#include "numbers/real.h"

namespace korvanex {

// Thrown when the break key (or Ctrl-C) is read; the program's top level
// catches it, prints "*Break*" and ends.
struct BreakKeyPressed : std::exception {
    const char* what() const noexcept override { return "*Break*"; }
};

class LineInput {
public:
    static constexpr std::size_t max_line_length = 255;
    static constexpr std::size_t max_soft_key_length = 15;

    LineInput(Screen& screen, Device& device) : screen_(screen), device_(device) {}

    Real ask_number(std::string_view prompt);
    std::string ask_text(std::string_view prompt);
    // A number outside 1..10 raises "Illegal function call".
    void define_soft_key(int number, std::string_view text);

    std::string read_line();
    Key next_key();
    void beep();

    Device& device() const { return device_; }

private:
    Key take_pending_character();

    Screen& screen_;
    Device& device_;
    std::array<std::string, 10> soft_key_texts_{};
    std::string pending_soft_key_text_;
};

}  // namespace korvanex
