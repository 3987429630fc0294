#pragma once
// The twelve items of the main menu, each described once: its menu line, the
// title its screen shows (items 6 and 7 enter other screens part-way, and 11
// and 12 begin with text of their own, so these four have none) and its
// screen.

#include <array>
#include <string_view>

#include "screens/flow.h"

namespace korvanex {

// The screens come as function references, so an item cannot lack one, and
// the table has no default item to fill a missing entry with.
class Item {
public:
    using TitledScreen = Task<ScreenEnding>(Console&, WorkingValues&, CaseRecord&, const Title&);
    using Screen = Task<ScreenEnding>(Console&, WorkingValues&, CaseRecord&);

    constexpr Item(std::string_view menu_line, Title title, TitledScreen& screen)
        : menu_line_(menu_line), title_(title), has_title_(true), titled_screen_(&screen) {}
    constexpr Item(std::string_view menu_line, Screen& screen) : menu_line_(menu_line), screen_(&screen) {}

    constexpr std::string_view menu_line() const { return menu_line_; }
    // The menu line without its dashes and number: "SPEED FROM SKIDS".
    constexpr std::string_view name() const { return menu_line_.substr(0, menu_line_.find(" -")); }
    constexpr bool has_title() const { return has_title_; }
    constexpr const Title& title() const { return title_; }

    Task<ScreenEnding> run(Console& console, WorkingValues& values, CaseRecord& record) const;

private:
    std::string_view menu_line_;
    Title title_{0, {}};
    // Not read from the pointer: under the sanitizers a function's address
    // is no constant, and the table is checked at compile time.
    bool has_title_ = false;
    TitledScreen* titled_screen_ = nullptr;
    Screen* screen_ = nullptr;
};

inline constexpr int item_count = 12;

// Item n is menu_items()[n - 1].
const std::array<Item, item_count>& menu_items();

}  // namespace korvanex
