#include "app/menu.h"

#include <array>
#include <string>
#include <string_view>

#include "app/screen_flow.h"
#include "app/startup.h"
#include "numbers/conversion.h"
#include "screens/collision_energy.h"
#include "screens/combined_conversions.h"
#include "screens/crush_damage.h"
#include "screens/flip_fall.h"
#include "screens/skid.h"
#include "screens/yaw_radius.h"

namespace korvanex {

namespace {

using namespace literals;

struct MenuItem {
    std::string_view line;
    ScreenEntry entry;
};

// One line per item, in item order, each with the step its screen begins at.
// Items 6 and 7 enter the middle of the yaw-speed and skid-speed screens.
constexpr std::array<MenuItem, 12> menu_items = {{
    {"SPEED FROM SKIDS ----------------- 1", skid_speed_screen},
    {"SPEED FROM YAW ------------------- 2", yaw_speed_screen},
    {"SPEED/ FLIP-VAULT ---------------- 3", flip_vault_screen},
    {"SPEED/ FALL ---------------------- 4", fall_screen},
    {"COMBINED SPEED ------------------- 5", combined_speed_screen},
    {"RADIUS OF A CURVE ---------------- 6", curve_radius_steps},
    {"FIND DRAG FACTOR ----------------- 7", test_skid_steps},
    {"DISTANCE OF SKID ----------------- 8", skid_distance_screen},
    {"CHANGE MPH TO F.P.S. ------------- 9", mph_to_fps_screen},
    {"CHANGE FPS TO M.P.H. -------------10", fps_to_mph_screen},
    {"FIND SPEED FROM DAMAGE -----------11", crush_damage_screen},
    {"FIND SPEED BY KINETIC ENERGY ---- 12", collision_energy_screen},
}};

constexpr int first_item_row = 5;
constexpr int item_column = 20;
// The lines after the first are printed from column 1 and reach column 20
// through their indent.
constexpr std::string_view item_indent = "                   ";
static_assert(item_indent.size() == item_column - 1);

constexpr std::string_view end_soft_key_text = "END\r";
constexpr int end_soft_key = 10;
constexpr int illegal_entry_pause_count = 900;
// The screens begin below the seven empty lines, on row 8.
constexpr int lines_above_screen = 7;

enum class PassOutcome { next_pass, end_of_program };

void draw_menu(Console& console) {
    console.clear_screen();
    console.locate(2, 28);
    console.print_text("M A I N    M E N U", end_line);
    console.locate(first_item_row, item_column);
    console.print_text(menu_items.front().line, end_line);
    for (auto item = menu_items.begin() + 1; item != menu_items.end(); ++item) {
        console.print_text(std::string(item_indent) + std::string(item->line), end_line);
    }
    console.locate(23, 5);
    console.print_text("(NOTE - All measurements must be entered in FEET or tenths of feet.)", end_line);
    console.locate(20, 28);
    console.print_text("(Type F10 to quit.)", end_line);
}

bool is_end_answer(const std::string& answer) { return answer == "END" || answer == "end"; }

void clear_to_screen_start(Console& console) {
    console.clear_screen();
    blank_lines(console, lines_above_screen);
}

PassOutcome menu_pass(Console& console, WorkingValues& values) {
    draw_menu(console);
    console.locate(19, 10);
    values.menu_text = console.ask_text("       ENTER NUMBER CORRESPONDING FORMULA DESIRED");
    if (is_end_answer(values.menu_text)) {
        console.clear_screen();
        return PassOutcome::end_of_program;
    }
    values.menu_choice = to_real(values.menu_text, NumberSource::menu).value;
    clear_to_screen_start(console);
    // The range is tested before rounding: 12.4 would round to 12.
    if (values.menu_choice < 1_r || values.menu_choice > 12_r) {
        console.print_text("ILLEGAL ENTRY, TRY AGAIN (1 - 12)", end_line);
        delay_count(console, values, illegal_entry_pause_count);
        reset_values(values);
        return PassOutcome::next_pass;
    }
    const int item = round_to_integer(values.menu_choice);
    [[maybe_unused]] const BackToMenu screen_ended = menu_items[item - 1].entry(console, values);
    return PassOutcome::next_pass;
}

}  // namespace

void main_menu(Console& console, WorkingValues& values) {
    console.define_soft_key(end_soft_key, end_soft_key_text);
    while (menu_pass(console, values) == PassOutcome::next_pass) {
    }
}

}  // namespace korvanex
