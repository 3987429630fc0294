#pragma once
// Line input and soft keys: a prompt with "? ", one edited answer line of up
// to 255 characters, its conversion, and "?Redo from start" until it is
// accepted. Function keys may type texts; the break key ends the program.

#include <array>
#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "interfaces/device.h"
#include "interfaces/key.h"
#include "interfaces/task.h"
#include "console/screen.h"
#include "numbers/real.h"

namespace korvanex {

// Thrown when the break key (or Ctrl-C) is read; the program's top level
// catches it, prints "*Break*" and ends.
struct BreakKeyPressed : std::exception {
    const char* what() const noexcept override { return "*Break*"; }
};

// Told of each answer the line input hands over, with its question as the
// screen showed it: the text already on the answer's row, then the prompt.
class AnswerObserver {
public:
    virtual ~AnswerObserver() = default;
    // The answer line as typed, and the value the program took from it.
    virtual void answered_number(std::string_view question, std::string_view typed, Real value) = 0;
    virtual void answered_text(std::string_view question, std::string_view text) = 0;
};

class LineInput {
public:
    static constexpr std::size_t max_line_length = 255;
    static constexpr std::size_t max_soft_key_length = 15;

    LineInput(Screen& screen, Device& device) : screen_(screen), device_(device) {}

    // Each question is awaited where it is asked, and its prompt must last
    // until the answer comes (a literal, or a text of the same expression).
    Task<Real> ask_number(std::string_view prompt);
    // The kind tells the device what the text is for; the conversion is the same.
    Task<std::string> ask_text(std::string_view prompt, AnswerKind kind = AnswerKind::text);
    // A question that only waits for Enter before the screen goes on: asked
    // and read as any other, but no observer is told of it.
    Task<Real> pause_for_number(std::string_view prompt);
    Task<std::string> pause_for_text(std::string_view prompt);
    // A number outside 1..10 raises "Illegal function call".
    void define_soft_key(int number, std::string_view text);

    Task<std::string> read_line();
    Task<Key> next_key();
    void beep();

    Device& device() const { return device_; }
    // One observer at most; none by default.
    void observe_answers(AnswerObserver* observer) { observer_ = observer; }

private:
    Key take_pending_character();
    std::string question_of(std::string_view prompt) const;
    // The answer line as accepted, with the line that was typed.
    template <typename Answer>
    Task<Answer> ask_until_accepted(std::string_view prompt, std::optional<Answer> (*convert)(std::string_view),
                                    std::string& typed);

    Screen& screen_;
    Device& device_;
    std::array<std::string, 10> soft_key_texts_{};
    std::string pending_soft_key_text_;
    AnswerObserver* observer_ = nullptr;
};

}  // namespace korvanex
