#include "screens/combined_conversions.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace korvanex {

using namespace literals;

namespace {

// This unit's fault addresses are 000B:PPPP.
constexpr ErrorUnit at{0x000B};

constexpr int calculator_pause = 5000;

// The speed components in the order they are asked.
constexpr std::array<Real WorkingValues::*, 4> speed_components = {
    &WorkingValues::speed_1, &WorkingValues::speed_2, &WorkingValues::speed_3, &WorkingValues::speed_4};

// Three and four speeds are asked with these prompts, one below the other.
constexpr std::array<std::string_view, 4> listed_speed_prompts = {
    "WHAT IS SPEED # 1", "WHAT IS SPEED # 2", "WHAT IS SPEED # 3", "WHAT IS SPEED # 4"};

// The square root of the squares of the first `count` components, added in
// the order they were asked.
Real combined_speed(const WorkingValues& values, std::size_t count) {
    Real sum_of_squares;
    for (std::size_t index = 0; index < count; ++index) {
        const Real component = values.*speed_components[index];
        const Real square = at(0x0001, component * component);
        sum_of_squares = at(0x0002, sum_of_squares + square);
    }
    return at(0x0003, square_root(sum_of_squares));
}

// The formula of two, three or four speeds, in the order they are added.
void record_combined_speed(CaseRecord& record, const WorkingValues& values, std::size_t count) {
    const Symbol speed = {"S", "combined speed", "M.P.H.", values.speed};
    const Symbol s1 = {"S1", "speed # 1", "M.P.H.", values.speed_1};
    const Symbol s2 = {"S2", "speed # 2", "M.P.H.", values.speed_2};
    const Symbol s3 = {"S3", "speed # 3", "M.P.H.", values.speed_3};
    const Symbol s4 = {"S4", "speed # 4", "M.P.H.", values.speed_4};
    if (count == 2) record.formula("S = √(S1^2 + S2^2)", {speed, s1, s2});
    if (count == 3) record.formula("S = √(S1^2 + S2^2 + S3^2)", {speed, s1, s2, s3});
    if (count == 4) record.formula("S = √(S1^2 + S2^2 + S3^2 + S4^2)", {speed, s1, s2, s3, s4});
}

// Two speeds get a page of their own, the second prompt ending in a blank.
ScreenEnding two_speeds(Console& console, WorkingValues& values, CaseRecord& record) {
    console.clear_screen();
    blank_lines(console, 3);
    values.speed_1 = console.ask_number("WHAT IS SPEED # 1");
    console.blank_line();
    values.speed_2 = console.ask_number("WHAT IS SPEED # 2 ");
    values.speed = combined_speed(values, 2);
    record_combined_speed(record, values, 2);
    return show_car_speed(console, values, record);
}

// Three or four speeds are asked below the count question.
ScreenEnding listed_speeds(Console& console, WorkingValues& values, CaseRecord& record, std::size_t count) {
    for (std::size_t index = 0; index < count; ++index) {
        values.*speed_components[index] = console.ask_number(listed_speed_prompts[index]);
    }
    values.speed = combined_speed(values, count);
    record_combined_speed(record, values, count);
    return show_car_speed(console, values, record);
}

}  // namespace

ScreenEnding combined_speed_screen(Console& console, WorkingValues& values, CaseRecord& record, const Title& title) {
    show_title(console, title);
    blank_lines(console, 3);
    values.speed_count = console.ask_number("HOW MANY DIFFERENT SPEEDS ARE THERE");
    if (values.speed_count == 2_r) return two_speeds(console, values, record);
    if (values.speed_count == 3_r) return listed_speeds(console, values, record, 3);
    if (values.speed_count == 4_r) return listed_speeds(console, values, record, 4);
    console.print_text("FIND A GOOD CALCULATOR", Then::end_line);
    delay_count(console, values, calculator_pause);
    return abort_to_menu();
}

ScreenEnding mph_to_fps_screen(Console& console, WorkingValues& values, CaseRecord& record, const Title& title) {
    console.clear_screen();
    show_title(console, title);
    blank_lines(console, 3);
    values.speed_mph = console.ask_number("WHAT IS THE SPEED IN M.P.H.");
    values.speed = at(0x0004, values.speed_mph * 1.47_r);
    blank_lines(console, 3);
    console.print_text("THE SPEED IN F.P.S. IS ---->", Then::stay_on_line);
    console.print_number(values.speed, Then::stay_on_line);
    console.print_text("FEET PER SEC.", Then::end_line);
    record.formula("V = S × 1.47", {{"V", "speed", "F.P.S.", values.speed}, {"S", "speed", "M.P.H.", values.speed_mph}});
    record.result("speed", values.speed, "F.P.S.");
    return return_to_menu_prompt(console, values, record);
}

ScreenEnding fps_to_mph_screen(Console& console, WorkingValues& values, CaseRecord& record, const Title& title) {
    show_title(console, title);
    blank_lines(console, 3);
    values.speed_fps = console.ask_number("WHAT IS THE SPEED IN F.P.S.");
    // The Real nearest to 1/1.47: a product, not a division by 1.47.
    values.speed = at(0x0005, values.speed_fps * 0.68027210235595703125_r);
    record.formula("S = V × .6802721", {{"S", "speed", "M.P.H.", values.speed}, {"V", "speed", "F.P.S.", values.speed_fps}});
    return show_car_speed(console, values, record);
}

}  // namespace korvanex
