/*
 * Builds expected screens and runs one menu item, or the whole program, on a scripted device. The
 * fixture prepares the console; failure goes through run, which turns a script that runs out into
 * false and lets run-time errors pass.
 */
#include "screen_test_support.h"

#include "app/startup.h"
#include "screens/items.h"

namespace korvanex::testing {

namespace {

std::string without_trailing_blanks(std::string text) {
    // For an empty or all-blank row the search gives npos, and adding 1 wraps to 0, so the whole
    // text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace

std::string screen_of(std::initializer_list<Placed> texts) {
    std::string rows[Screen::rows];
    for (const Placed& placed : texts) {
        std::string& line = rows[placed.row - 1];
        const auto start = static_cast<std::size_t>(placed.column - 1);
        // Three characters at column 5 start at index 4 and need a length of 7. Padding comes
        // first because replace throws when start lies past the end.
        if (line.size() < start + placed.text.size()) line.resize(start + placed.text.size(), ' ');
        line.replace(start, placed.text.size(), placed.text);
    }
    std::string screen;
    for (std::string& line : rows) screen += without_trailing_blanks(line) + '\n';
    return screen;
}

ScreenTest::ScreenTest() {
    console.set_color(7, 1, 1);
    console.clear_screen();
    for (int line = 0; line < 7; ++line) console.blank_line();
}

bool ScreenTest::run(int item, std::string_view keys) {
    device.type(keys);
    try {
        ending = device.run(menu_items()[static_cast<std::size_t>(item - 1)].run(console, values, record));
        return true;
    } catch (const ScriptEnded&) {
        return false;
    }
}

std::optional<ErrorCode> ScreenTest::failure(int item, std::string_view keys) {
    try {
        // The result is dropped, so a finished screen and a script that ran out both give nullopt.
        run(item, keys);
    } catch (const RuntimeError& error) {
        return error.code();
    }
    return std::nullopt;
}

std::string ScreenTest::row(int row) const { return without_trailing_blanks(Snapshot::of(console).row_text(row)); }

ProgramRun run_whole_program(std::string_view keys) {
    ScriptedDevice device;
    device.type(keys);
    ProgramRun run;
    try {
        run.status = device.run(run_program(device));
        run.ended = true;
    } catch (const ScriptEnded&) {
    }
    run.screen = device.last_snapshot();
    return run;
}

}  // namespace korvanex::testing
