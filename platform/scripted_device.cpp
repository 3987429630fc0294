/*
 * Plays a program's run from a queue of scripted steps and keeps copies of the screens it
 * presents. The builder methods append to the queue; run() drains it through resume_from_script,
 * one wait at a time. A break meant for a pause passes through two flags: armed until a pause
 * comes, then pressed until take_break collects it.
 */
#include "platform/scripted_device.h"

#include <stdexcept>
#include <utility>

namespace korvanex {

Snapshot Snapshot::of(const Screen& screen) {
    Snapshot snapshot;
    for (int row = 1; row <= Screen::rows; ++row) {
        for (int column = 1; column <= Screen::columns; ++column) {
            snapshot.cell(row, column) = screen.cell(row, column);
        }
    }
    snapshot.border = screen.border();
    snapshot.cursor = screen.cursor();
    snapshot.cursor_visible = screen.cursor_visible();
    snapshot.cursor_shape = screen.cursor_shape();
    return snapshot;
}

std::string Snapshot::row_text(int row) const {
    std::string text;
    text.reserve(Screen::columns);
    for (int column = 1; column <= Screen::columns; ++column) text += static_cast<char>(cell(row, column).character);
    return text;
}

std::string Snapshot::text() const {
    std::string text;
    for (int row = 1; row <= Screen::rows; ++row) {
        std::string line = row_text(row);
        // On an all-blank row the search gives npos, and npos + 1 wraps to 0, so the whole line is
        // erased and only its '\n' remains.
        line.erase(line.find_last_not_of(' ') + 1);
        text += line;
        text += '\n';
    }
    return text;
}

ScriptedDevice& ScriptedDevice::type(std::string_view keys) {
    for (const char key : keys) press(Key::character(static_cast<std::uint8_t>(key)));
    return *this;
}

ScriptedDevice& ScriptedDevice::press(ExtendedKey key) { return press(Key::of(key)); }

ScriptedDevice& ScriptedDevice::press(Key key) {
    script_.push_back({Step::key, key});
    return *this;
}

ScriptedDevice& ScriptedDevice::press_break() {
    script_.push_back({Step::break_key, Key{}});
    return *this;
}

ScriptedDevice& ScriptedDevice::break_in_next_pause() {
    script_.push_back({Step::break_in_pause, Key{}});
    return *this;
}

ScriptedDevice& ScriptedDevice::break_now() {
    break_pressed_ = true;
    return *this;
}

// The reference holds only until the next present(), which may overwrite or move the element.
const Snapshot& ScriptedDevice::last_snapshot() const {
    static const Snapshot nothing_presented;
    return snapshots_.empty() ? nothing_presented : snapshots_.back();
}

void ScriptedDevice::present(const Screen& screen) {
    if (only_last_ && !snapshots_.empty()) {
        snapshots_.back() = Snapshot::of(screen);
        return;
    }
    snapshots_.push_back(Snapshot::of(screen));
}

void ScriptedDevice::resume_from_script() {
    switch (awaited()) {
        case Awaited::key: resume_with_key(next_key_of_script()); return;
        case Awaited::pause:
            // Comes before the resumption, so that a break falling in this pause is already
            // pressed when the program goes on.
            sleep(pause_length());
            resume_after_pause();
            return;
        case Awaited::nothing: break;
    }
    throw std::logic_error("the program neither waits nor has ended");
}

std::optional<Key> ScriptedDevice::next_key_of_script() {
    // A break meant for a pause stays armed while the program reads the keys
    // that follow it in the script.
    while (!script_.empty() && script_.front().step == Step::break_in_pause) {
        script_.pop_front();
        break_armed_for_pause_ = true;
    }
    // Checked after the loop, since break_in_pause entries alone supply no key.
    if (script_.empty()) throw ScriptEnded{};
    const Entry entry = script_.front();
    script_.pop_front();
    // The wait ends without a key, and the break also stays pressed for take_break.
    if (entry.step == Step::break_key) {
        break_pressed_ = true;
        return std::nullopt;
    }
    return entry.key;
}

void ScriptedDevice::sleep(std::chrono::microseconds duration) {
    pauses_.push_back(duration);
    // Only the front entry counts: after type("a").break_in_next_pause(), a pause made before 'a'
    // is read passes unbroken. One entry is taken per pause, so two in a row break two successive
    // pauses.
    if (!script_.empty() && script_.front().step == Step::break_in_pause) {
        script_.pop_front();
        break_armed_for_pause_ = true;
    }
    if (break_armed_for_pause_) {
        break_armed_for_pause_ = false;
        break_pressed_ = true;
    }
}

// Reading clears the flag, so several presses before one call count as one break.
bool ScriptedDevice::take_break() { return std::exchange(break_pressed_, false); }

}  // namespace korvanex
