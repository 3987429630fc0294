#pragma once
// WorkingValues: every number and text the menu and the screens ask, show or
// pass on; what a formula works out on the way stays with its calculation.
// All start at zero or empty, and reset_values brings them all back there in
// one statement on every way back to the menu.

#include <string>

#include "numbers/real.h"

namespace korvanex {

struct WorkingValues {
    // start-up and pauses
    Real delay_counter;
    // the menu
    std::string menu_text;
    Real menu_choice;
    // shared by several screens
    Real speed;
    Real drag_factor;
    Real distance;
    std::string yes_no_answer;
    Real pause_answer;
    // yaw speed and curve radius
    Real chord;
    Real middle_ordinate;
    Real radius;
    Real saved_radius;
    // flip-vault and fall
    Real vertical_distance;
    Real grade;
    // combined speed and unit conversions
    Real speed_count;
    Real speed_1;
    Real speed_2;
    Real speed_3;
    Real speed_4;
    Real speed_mph;
    Real speed_fps;
    // speed from crush damage
    std::string rear_side_answer;
    Real vehicle_weight;
    Real energy_factor;
    Real low_speed;
    Real high_speed;
    Real run_again_answer;
    // speed by collision energy
    std::string continue_answer;
    Real weight_1;
    Real weight_2;
    Real left_front_skid;
    Real right_front_skid;
    Real right_rear_skid;
    Real left_rear_skid;
    Real sideways_distance;
    Real incline_height;

    friend bool operator==(const WorkingValues&, const WorkingValues&) = default;
};

inline void reset_values(WorkingValues& values) { values = WorkingValues{}; }

}  // namespace korvanex
