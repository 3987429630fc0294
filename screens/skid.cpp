/*
 * Leads the user through the questions on a skid, works a formula from the answers and prints or
 * passes on what it gives. For a speed, the first answer picks the route: Y goes through the test
 * skid and then the accident skid, N straight to the accident skid. The distance of a skid is a
 * separate screen with no such choice. Answers and results share one WorkingValues, where later
 * steps overwrite earlier ones, and each step returns the ending of the step it awaits.
 */
#include "screens/skid.h"

#include "formulas/skid.h"

namespace korvanex {

Task<ScreenEnding> skid_speed_screen(Console& console, WorkingValues& values, CaseRecord& record, const Title& title) {
    // Any answer but "Y" or "N" draws the whole screen again.
    do {
        // Cleared on each pass, so a refused answer such as "y" does not stay under the newly
        // drawn title.
        console.clear_screen();
        show_title(console, title);
        blank_lines(console, 2);
        values.yes_no_answer = co_await console.ask_text("DO YOU NEED DRAG FACTOR FIRST? (Y OR N) ");
    } while (!is_y_or_n(values.yes_no_answer));
    if (values.yes_no_answer == "Y") co_return co_await test_skid_steps(console, values, record);
    co_return co_await accident_skid_steps(console, values, record);
}

Task<ScreenEnding> test_skid_steps(Console& console, WorkingValues& values, CaseRecord& record) {
    values.speed = co_await console.ask_number("AT WHAT SPEED WAS TEST SKID MADE");
    values.distance = co_await console.ask_number("WHAT WAS LENGTH OF TEST SKID");
    const auto& drag_factor = formulas::drag_factor();
    const formulas::Worked worked = drag_factor.work({values.speed, values.distance});
    // With no result there is no drag factor to read: the steps end before anything is printed or
    // recorded, and the accident skid is not asked for.
    if (!worked.has_result()) co_return abort_to_menu();
    values.drag_factor = worked[drag_factor.drag];
    console.print_text("THE DRAG FACTOR IS ----->", Then::stay_on_line);
    // Shown only: the accident skid asks for the drag factor again.
    console.print_number(values.drag_factor, Then::end_line);
    record.calculated(worked);
    record.shown("drag factor", values.drag_factor, formulas::Unit::none);
    co_return co_await accident_skid_steps(console, values, record);
}

// Reached with or without a test skid, so it asks for everything it needs. Its answers and its
// result replace the drag factor, distance and speed that a test skid left in values.
Task<ScreenEnding> accident_skid_steps(Console& console, WorkingValues& values, CaseRecord& record) {
    blank_lines(console, 4);
    values.drag_factor = co_await console.ask_number("WHAT WAS THE DRAG FACTOR");
    values.distance = co_await console.ask_number("WHAT WAS THE LENGTH OF THE ACCIDENT SKID");
    const auto& skid_speed = formulas::skid_speed();
    // Inputs go by position and share one type, so a swap would still compile: the distance comes
    // first here, while the other two formulas in these steps take the speed first.
    const formulas::Worked worked = skid_speed.work({values.distance, values.drag_factor});
    values.speed = worked[skid_speed.speed];
    record.calculated(worked);
    co_return co_await show_car_speed(console, values, record);
}

Task<ScreenEnding> skid_distance_screen(Console& console, WorkingValues& values, CaseRecord& record, const Title& title) {
    show_title(console, title);
    blank_lines(console, 3);
    values.drag_factor = co_await console.ask_number("WHAT IS THE DRAG FACTOR");
    values.speed = co_await console.ask_number("WHAT IS THE SPEED");
    const auto& skid_distance = formulas::skid_distance();
    const formulas::Worked worked = skid_distance.work({values.speed, values.drag_factor});
    if (!worked.has_result()) co_return abort_to_menu();
    values.distance = worked[skid_distance.distance];
    console.print_text("THE DISTANCE IS ----->", Then::stay_on_line);
    console.print_number(values.distance, Then::stay_on_line);
    console.print_text("FEET.", Then::end_line);
    record.calculated(worked);
    record.result("distance of the skid", values.distance, formulas::Unit::feet);
    co_return co_await return_to_menu_prompt(console, values, record);
}

}  // namespace korvanex
