/*
 * Asks for speeds, combines two to four of them into one or converts a speed between M.P.H. and
 * F.P.S., and shows the result. Each screen keeps the answers in the shared working values, hands
 * them to a calculation from formulas, puts the outcome in values.speed and gives the worked
 * calculation to the case record. The record must have it before the closing step, since that step
 * writes the entry. Combined speed and F.P.S. to M.P.H. close through show_car_speed, while M.P.H.
 * to F.P.S. prints its own line because its result is not in M.P.H.
 */
#include "screens/combined_conversions.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "formulas/combined_conversions.h"

namespace korvanex {

using namespace literals;

namespace {

// Counts for delay_count at 0.5 ms each: 5000 counts hold the message for 2.5 seconds.
constexpr int calculator_pause = 5000;

// The speed components in the order they are asked.
constexpr std::array<Real WorkingValues::*, 4> speed_components = {
    &WorkingValues::speed_1, &WorkingValues::speed_2, &WorkingValues::speed_3, &WorkingValues::speed_4};

// Three and four speeds are asked with these prompts, one below the other.
constexpr std::array<std::string_view, 4> listed_speed_prompts = {
    "WHAT IS SPEED # 1", "WHAT IS SPEED # 2", "WHAT IS SPEED # 3", "WHAT IS SPEED # 4"};

// Reads the first count members through speed_components, so those must already be answered, and
// count may not exceed 4, the size of that table.
Task<ScreenEnding> show_combined_speed(Console& console, WorkingValues& values, CaseRecord& record, std::size_t count) {
    std::vector<Real> speeds;
    for (std::size_t index = 0; index < count; ++index) speeds.push_back(values.*speed_components[index]);
    const auto& combined_speed = formulas::combined_speed(count);
    const formulas::Worked worked = combined_speed.work(speeds);
    values.speed = worked[combined_speed.speed];
    // Has to come before show_car_speed, which writes the entry and closes it; formula lines added
    // after that would be dropped.
    record.calculated(worked);
    co_return co_await show_car_speed(console, values, record);
}

// Two speeds get a page of their own, the second prompt ending in a blank.
Task<ScreenEnding> two_speeds(Console& console, WorkingValues& values, CaseRecord& record) {
    console.clear_screen();
    blank_lines(console, 3);
    values.speed_1 = co_await console.ask_number("WHAT IS SPEED # 1");
    console.blank_line();
    values.speed_2 = co_await console.ask_number("WHAT IS SPEED # 2 ");
    co_return co_await show_combined_speed(console, values, record, 2);
}

// Three or four speeds are asked below the count question.
Task<ScreenEnding> listed_speeds(Console& console, WorkingValues& values, CaseRecord& record, std::size_t count) {
    for (std::size_t index = 0; index < count; ++index) {
        values.*speed_components[index] = co_await console.ask_number(listed_speed_prompts[index]);
    }
    co_return co_await show_combined_speed(console, values, record, count);
}

}  // namespace

Task<ScreenEnding> combined_speed_screen(Console& console, WorkingValues& values, CaseRecord& record, const Title& title) {
    show_title(console, title);
    blank_lines(console, 3);
    values.speed_count = co_await console.ask_number("HOW MANY DIFFERENT SPEEDS ARE THERE");
    // The comparisons are exact, so 1, 5 or 2.5 matches none of them and falls through to the
    // message below.
    if (values.speed_count == 2_r) co_return co_await two_speeds(console, values, record);
    if (values.speed_count == 3_r) co_return co_await listed_speeds(console, values, record, 3);
    if (values.speed_count == 4_r) co_return co_await listed_speeds(console, values, record, 4);
    console.print_text("FIND A GOOD CALCULATOR", Then::end_line);
    co_await delay_count(console, values, calculator_pause);
    // Nothing was calculated, so the run ends as aborted and no record entry is written.
    co_return abort_to_menu();
}

Task<ScreenEnding> mph_to_fps_screen(Console& console, WorkingValues& values, CaseRecord& record, const Title& title) {
    console.clear_screen();
    show_title(console, title);
    blank_lines(console, 3);
    values.speed_mph = co_await console.ask_number("WHAT IS THE SPEED IN M.P.H.");
    const auto& mph_to_fps = formulas::mph_to_fps();
    const formulas::Worked worked = mph_to_fps.work({values.speed_mph});
    // Holds feet per second here, whereas the other two screens leave miles per hour in the same
    // member.
    values.speed = worked[mph_to_fps.speed_fps];
    blank_lines(console, 3);
    console.print_text("THE SPEED IN F.P.S. IS ---->", Then::stay_on_line);
    console.print_number(values.speed, Then::stay_on_line);
    console.print_text("FEET PER SEC.", Then::end_line);
    record.calculated(worked);
    // This screen bypasses show_car_speed and must record the result itself: without a result
    // return_to_menu_prompt would write no entry.
    record.result("speed", values.speed, formulas::Unit::feet_per_second);
    co_return co_await return_to_menu_prompt(console, values, record);
}

Task<ScreenEnding> fps_to_mph_screen(Console& console, WorkingValues& values, CaseRecord& record, const Title& title) {
    show_title(console, title);
    blank_lines(console, 3);
    values.speed_fps = co_await console.ask_number("WHAT IS THE SPEED IN F.P.S.");
    const auto& fps_to_mph = formulas::fps_to_mph();
    const formulas::Worked worked = fps_to_mph.work({values.speed_fps});
    values.speed = worked[fps_to_mph.speed_mph];
    record.calculated(worked);
    co_return co_await show_car_speed(console, values, record);
}

}  // namespace korvanex
