/*
 * Builds the screens that tests expect, as plain text, and keeps the screens a run showed at its
 * pauses. A test takes the menu's texts, adds what it expects on top and turns the list into one
 * string to compare with a snapshot.
 */
#include "app_test_support.h"

#include <array>


namespace korvanex::testing {

std::string screen_with(const std::vector<Placed>& texts) {
    std::array<std::string, Screen::rows> rows;
    rows.fill(std::string(Screen::columns, ' '));
    // Rows and columns count from 1, so {8, 1} writes to rows[7] at offset 0. Where texts overlap,
    // the later one wins. A text must fit its row, as replace would otherwise lengthen it.
    for (const Placed& placed : texts) rows[placed.row - 1].replace(placed.column - 1, placed.text.size(), placed.text);
    std::string screen;
    for (std::string& row : rows) {
        // On a blank row the search gives npos, and npos + 1 wraps to 0, so the row is emptied and
        // only its line end remains.
        row.erase(row.find_last_not_of(' ') + 1);
        screen += row + '\n';
    }
    return screen;
}

std::vector<Placed> menu_texts() {
    return {
        {2, 28, "M A I N    M E N U"},
        {5, 20, "SPEED FROM SKIDS ----------------- 1"},
        {6, 20, "SPEED FROM YAW ------------------- 2"},
        {7, 20, "SPEED/ FLIP-VAULT ---------------- 3"},
        {8, 20, "SPEED/ FALL ---------------------- 4"},
        {9, 20, "COMBINED SPEED ------------------- 5"},
        {10, 20, "RADIUS OF A CURVE ---------------- 6"},
        {11, 20, "FIND DRAG FACTOR ----------------- 7"},
        {12, 20, "DISTANCE OF SKID ----------------- 8"},
        {13, 20, "CHANGE MPH TO F.P.S. ------------- 9"},
        {14, 20, "CHANGE FPS TO M.P.H. -------------10"},
        {15, 20, "FIND SPEED FROM DAMAGE -----------11"},
        {16, 20, "FIND SPEED BY KINETIC ENERGY ---- 12"},
        {19, 10, "       ENTER NUMBER CORRESPONDING FORMULA DESIRED? "},
        {20, 28, "(Type F10 to quit.)"},
        {23, 5, "(NOTE - All measurements must be entered in FEET or tenths of feet.)"},
    };
}

std::vector<Placed> with(std::vector<Placed> texts, std::initializer_list<Placed> more) {
    texts.insert(texts.end(), more);
    return texts;
}

void PauseRecordingDevice::sleep(std::chrono::microseconds duration) {
    // Copied before the base class sleeps, while the last snapshot is still the one this pause
    // shows.
    shown_in_pauses_.push_back(last_snapshot());
    ScriptedDevice::sleep(duration);
}

}  // namespace korvanex::testing
