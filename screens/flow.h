#pragma once
// What the calculation screens share: how a screen run ends, the title line,
// the car-speed result line, the return prompt, the Y/N test and the counted
// pause. A screen is a coroutine that runs its steps, awaiting each question
// and pause, and returns how it ended; the menu loop then resets the working
// values and starts its next pass, so screen runs never nest.

#include <string_view>

#include "console/console.h"
#include "interfaces/task.h"
#include "screens/record.h"
#include "screens/working_values.h"

namespace korvanex {

// A screen's title line, on row 2.
struct Title {
    int column;
    std::string_view text;
};

void show_title(Console& console, const Title& title);

// A run of empty lines, as the screens print them between their parts.
void blank_lines(Console& console, int count);

// "THE SPEED OF THE CAR WAS --------->", the speed, "M.P.H.", then the prompt.
// The speed is the calculation's result: the record's entry is written.
Task<ScreenEnding> show_car_speed(Console& console, WorkingValues& values, CaseRecord& record);
// Writes the record's entry, then three empty lines and
// "TO RETURN TO MENU HIT <ENTER> ".
Task<ScreenEnding> return_to_menu_prompt(Console& console, WorkingValues& values, CaseRecord& record);
// The calculation's last result is on the screen: the screen is shown, then
// the record's entry is written (which may wait for another program's lock).
void write_record_entry(Console& console, CaseRecord& record);
// The zero-input guard's way out: no message, no pause.
ScreenEnding abort_to_menu();

// Exactly "Y" or "N": the case and the length count.
bool is_y_or_n(std::string_view answer);

// A pause of n counts, 0.5 ms each; no key is read meanwhile.
Task<> delay_count(Console& console, WorkingValues& values, int n);

}  // namespace korvanex
