#pragma once
// The scripted test double: keys from a script, a virtual clock that records
// every pause without taking time, a bell that counts, and a snapshot of the
// grid each time the console presents it. run() starts a step of the program
// (a question, a screen, the whole program) and resumes it from the script
// at each of its waits.

#include <array>
#include <chrono>
#include <deque>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interfaces/device.h"
#include "interfaces/key.h"
#include "interfaces/task.h"
#include "console/screen.h"

namespace korvanex {

// A copy of everything a presented screen shows.
struct Snapshot {
    std::array<std::array<Cell, Screen::columns>, Screen::rows> cells{};
    int border = 0;
    Position cursor{};
    bool cursor_visible = false;
    CursorShape cursor_shape = CursorShape::underline;

    static Snapshot of(const Screen& screen);

    // Row `row` (1..25) as 80 characters.
    std::string row_text(int row) const;
    // The 25 rows, trailing blanks removed, each followed by '\n'.
    std::string text() const;
    const Cell& cell(int row, int column) const { return cells[index(row)][index(column)]; }
    Cell& cell(int row, int column) { return cells[index(row)][index(column)]; }

private:
    static std::size_t index(int from_one) { return static_cast<std::size_t>(from_one - 1); }
};

// Thrown by run() when the program waits for a key the script lacks: the
// run ends there, with the last snapshot showing the screen that waits for
// the key, and the program's coroutines are destroyed without being resumed
// again, as a page closed in the middle of a question leaves them.
struct ScriptEnded : std::exception {
    const char* what() const noexcept override { return "the key script has ended"; }
};

class ScriptedDevice : public Device {
public:
    // The script, in order. type() takes each character as one key; "\r" is Enter.
    ScriptedDevice& type(std::string_view keys);
    ScriptedDevice& press(ExtendedKey key);
    ScriptedDevice& press(Key key);
    // The break key pressed while the program waits for the next key.
    ScriptedDevice& press_break();
    // The break key pressed during the next pause (the title, a delay) that
    // the program makes once the keys before it in the script are read.
    ScriptedDevice& break_in_next_pause();
    // The break key pressed now, ahead of every key still in the script.
    ScriptedDevice& break_now();

    // What the run showed and did.
    const Snapshot& last_snapshot() const;
    const std::vector<Snapshot>& snapshots() const { return snapshots_; }
    const std::vector<std::chrono::microseconds>& pauses() const { return pauses_; }
    int beeps() const { return beeps_; }
    bool script_done() const { return script_.empty(); }
    // Keeps only the last snapshot, for long runs.
    void keep_only_last_snapshot(bool only_last) { only_last_ = only_last; }

    // Runs the step to its end, resuming it at each wait, and gives its
    // result, or throws what it threw; ScriptEnded when a key is missing.
    template <typename T>
    T run(Task<T> step) {
        step.start();
        while (!step.done()) resume_from_script();
        return step.result();
    }

    void present(const Screen& screen) override;
    void beep() override { ++beeps_; }
    bool take_break() override;

protected:
    // Each pause of the program, which takes no time here.
    virtual void sleep(std::chrono::microseconds duration);

private:
    void resume_from_script();
    std::optional<Key> next_key_of_script();

    enum class Step { key, break_key, break_in_pause };
    struct Entry {
        Step step;
        Key key;
    };
    std::deque<Entry> script_;
    std::vector<Snapshot> snapshots_;
    std::vector<std::chrono::microseconds> pauses_;
    int beeps_ = 0;
    bool only_last_ = false;
    bool break_armed_for_pause_ = false;
    bool break_pressed_ = false;
};

}  // namespace korvanex
