#pragma once
// What the screen tests share: a screen run on the scripted device, entered
// as the menu leaves the console, and expected screens written as placed
// texts.

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "platform/scripted_device.h"
#include "screens/flow.h"
#include "screens/working_values.h"

namespace korvanex::testing {

// A text that starts at a row and column of the expected screen.
struct Placed {
    int row;
    int column;
    std::string text;
};

// The 25 rows as Snapshot::text() shows them: trailing blanks removed.
std::string screen_of(std::initializer_list<Placed> texts);

// The rows every car-speed screen ends with.
inline const std::string return_prompt = "TO RETURN TO MENU HIT <ENTER> ? ";
inline std::string car_speed_line(const std::string& speed) {
    return "THE SPEED OF THE CAR WAS --------->" + speed + " M.P.H.";
}

// The menu items, by the screen they run.
namespace item {
constexpr int skid_speed = 1, yaw_speed = 2, flip_vault = 3, fall = 4, combined_speed = 5, curve_radius = 6,
              drag_factor = 7, skid_distance = 8, mph_to_fps = 9, fps_to_mph = 10, crush_damage = 11,
              collision_energy = 12;
}  // namespace item

class ScreenTest : public ::testing::Test {
protected:
    // The console as the menu hands it over: white on blue, cleared, and the
    // cursor on row 8 below seven empty lines.
    ScreenTest();

    // Types the keys and runs the item's screen. True when the screen has
    // ended (back to the menu), false when it waits for a key the script lacks.
    bool run(int item, std::string_view keys);
    // Runs the screen as run() does; the code of the run-time error that
    // ends it, if one does.
    std::optional<ErrorCode> failure(int item, std::string_view keys);

    std::string screen() const { return Snapshot::of(console).text(); }
    // Row 1..25 with its trailing blanks removed.
    std::string row(int row) const;

    ScriptedDevice device;
    Console console{device};
    WorkingValues values;
    CaseRecord record;
    // How the last run() ended, once it has.
    std::optional<ScreenEnding> ending;
};

// The whole program on the scripted device, from the title to where the
// script runs out or the program ends.
struct ProgramRun {
    bool ended = false;
    int status = 0;
    Snapshot screen;
};
ProgramRun run_whole_program(std::string_view keys);

}  // namespace korvanex::testing
