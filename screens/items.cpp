/*
 * Ties each menu number to its line, its title and its screen in one constant table, and has the
 * compiler check that table. A line with the wrong length or number, or a title that runs off its
 * row, stops the build. Item::run hides from its caller that some screens take a title and others
 * do not.
 */
#include "screens/items.h"

#include "screens/collision_energy.h"
#include "screens/combined_conversions.h"
#include "screens/crush_damage.h"
#include "screens/flip_fall.h"
#include "screens/skid.h"
#include "screens/yaw_radius.h"

namespace korvanex {

namespace {

// Items 6 and 7 enter the middle of the yaw-speed and skid-speed screens.
constexpr std::array<Item, item_count> items = {{
    {"SPEED FROM SKIDS ----------------- 1", {28, " S P E E D    F R O M    S K I D S"}, skid_speed_screen},
    {"SPEED FROM YAW ------------------- 2", {27, "S P E E D   F R O M   Y A W"}, yaw_speed_screen},
    {"SPEED/ FLIP-VAULT ---------------- 3", {30, "F L I P   V A U L T"}, flip_vault_screen},
    {"SPEED/ FALL ---------------------- 4", {35, "F A L L"}, fall_screen},
    {"COMBINED SPEED ------------------- 5", {22, "C O M B I N E D    S P E E D"}, combined_speed_screen},
    {"RADIUS OF A CURVE ---------------- 6", curve_radius_steps},
    {"FIND DRAG FACTOR ----------------- 7", test_skid_steps},
    {"DISTANCE OF SKID ----------------- 8", {24, "F I N D   D I S T A N C E"}, skid_distance_screen},
    {"CHANGE MPH TO F.P.S. ------------- 9", {28, "M.P.H.   TO   F.P.S."}, mph_to_fps_screen},
    {"CHANGE FPS TO M.P.H. -------------10", {23, "FEET PER SEC.   TO   M.P.H."}, fps_to_mph_screen},
    {"FIND SPEED FROM DAMAGE -----------11", crush_damage_screen},
    {"FIND SPEED BY KINETIC ENERGY ---- 12", collision_energy_screen},
}};

// Compares digits from the right, then requires that no further digit stands before them. A line
// ending in "-11" is refused for 1, because a second 1 remains after the first is removed, and
// accepted for 11, because a dash remains.
constexpr bool ends_with_number(std::string_view line, int number) {
    for (; number > 0; number /= 10, line.remove_suffix(1)) {
        if (line.empty() || line.back() != '0' + number % 10) return false;
    }
    return line.empty() || line.back() < '0' || line.back() > '9';
}

constexpr bool title_fits(const Title& title) {
    constexpr int columns = 80;
    // Columns count from 1, so the last character stands at column + size - 1: "F A L L" at column
    // 35 ends at 35 + 7 - 1 = 41.
    return !title.text.empty() && title.column >= 1 &&
           title.column + static_cast<int>(title.text.size()) - 1 <= columns;
}

// Every line 36 characters ending in its item's number, every title present
// and on its row.
constexpr bool is_complete(const Item& item, int number) {
    constexpr std::size_t menu_line_length = 36;
    // The name is shorter than the line only if " -" was found in it; otherwise name() would
    // return the whole line, dashes and number included.
    return item.menu_line().size() == menu_line_length && ends_with_number(item.menu_line(), number) &&
           item.name().size() < menu_line_length &&
           (!item.has_title() || title_fits(item.title()));
}

constexpr bool all_complete() {
    for (int number = 1; number <= item_count; ++number) {
        if (!is_complete(items[static_cast<std::size_t>(number - 1)], number)) return false;
    }
    return true;
}
static_assert(all_complete(), "every menu item needs its line and, where it has one, a title that fits");

}  // namespace

Task<ScreenEnding> Item::run(Console& console, WorkingValues& values, CaseRecord& record) const {
    // The constructors set just one of the two pointers, and has_title_ tells which. The titled
    // screen receives title_ by reference, so the item must outlive the returned task; those in
    // the table do, being static.
    if (has_title_) return titled_screen_(console, values, record, title_);
    return screen_(console, values, record);
}

const std::array<Item, item_count>& menu_items() { return items; }

}  // namespace korvanex
