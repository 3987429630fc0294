#pragma once
// What the calculation screens share: the title lines, the car-speed result
// line and the two ways back to the menu. A screen is a function that runs
// its steps and returns one of the endings below; the menu loop then starts
// its next pass, so screen runs never nest.

#include "app/working_values.h"
#include "console/console.h"

namespace korvanex {

// The result of every screen run: the values are reset and the menu is next.
struct [[nodiscard]] BackToMenu {};

using ScreenEntry = BackToMenu (*)(Console& console, WorkingValues& values);

// A run of empty lines, as the screens print them between their parts.
void blank_lines(Console& console, int count);

// Items 1, 2, 3, 4, 5, 8, 9 and 10: locate(2, column) and the item's title.
void show_title(Console& console, int item);

// "THE SPEED OF THE CAR WAS --------->", the speed, "M.P.H.", then the prompt.
BackToMenu show_car_speed(Console& console, WorkingValues& values);
// Three empty lines, "TO RETURN TO MENU HIT <ENTER> ", reset.
BackToMenu return_to_menu_prompt(Console& console, WorkingValues& values);
// The zero-input guard's way out, and every other reset-and-menu ending.
BackToMenu abort_to_menu(WorkingValues& values);

}  // namespace korvanex
