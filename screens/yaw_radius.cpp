/*
 * Finds a speed from yaw out of a radius and a drag factor, with an optional first part that works
 * out the radius from a chord and a middle ordinate. That part hands its figure on in
 * values.radius, and the radius question then offers it for acceptance with Enter. Both answers to
 * the opening question therefore end in the same radius question, which goes on to show the speed.
 */
#include "screens/yaw_radius.h"

#include "formulas/yaw_radius.h"

namespace korvanex {

Task<ScreenEnding> yaw_speed_screen(Console& console, WorkingValues& values, CaseRecord& record, const Title& title) {
    show_title(console, title);
    blank_lines(console, 2);
    console.print_text("NOTE --- IF FIGURING SPEED FROM YAW MEASURE WHEEL NEAREST C OF GRAVITY.", Then::end_line);
    // A refused answer is asked again below it; nothing is redrawn.
    do {
        console.blank_line();
        values.yes_no_answer = co_await console.ask_text("          DO YOU NEED TO FIGURE RADIUS FIRST? (Y OR N)");
    } while (!is_y_or_n(values.yes_no_answer));
    if (values.yes_no_answer == "Y") co_return co_await curve_radius_steps(console, values, record);
    co_return co_await radius_question_steps(console, values, record);
}

Task<ScreenEnding> curve_radius_steps(Console& console, WorkingValues& values, CaseRecord& record) {
    blank_lines(console, 4);
    values.chord = co_await console.ask_number("WHAT IS THE CHORD");
    values.middle_ordinate = co_await console.ask_number("WHAT IS THE MIDDLE ORDINATE");
    const auto& curve_radius = formulas::curve_radius();
    const formulas::Worked worked = curve_radius.work({values.chord, values.middle_ordinate});
    // Leaves before values.radius is written, so a curve without a result never reaches the radius
    // question.
    if (!worked.has_result()) co_return abort_to_menu();
    values.radius = worked[curve_radius.radius];
    console.print_text("THE RADIUS OF THE CURVE IS ------->", Then::stay_on_line);
    console.print_number(values.radius, Then::end_line);
    record.calculated(worked);
    record.shown("radius of the curve", values.radius, formulas::Unit::feet);
    co_return co_await radius_question_steps(console, values, record);
}

Task<ScreenEnding> radius_question_steps(Console& console, WorkingValues& values, CaseRecord& record) {
    blank_lines(console, 4);
    // Copied before the answer below overwrites values.radius, since the formula needs both the
    // offered radius and the typed one. When no curve was worked out first, the offer is the zero
    // that values start from.
    values.saved_radius = values.radius;
    // The offered radius is printed, not prompted: a redo shows only "? ".
    console.print_text("WHAT IS THE RADIUS (PRESS <ENTER> IF", Then::stay_on_line);
    console.print_number(values.radius, Then::stay_on_line);
    console.print_text(")", Then::stay_on_line);
    values.radius = co_await console.ask_number("");
    values.drag_factor = co_await console.ask_number("WHAT IS THE DRAG FACTOR");
    // Built anew for each question because it carries the offered radius; the typed answer goes in
    // separately, as the first input.
    const formulas::YawSpeedAtOfferedRadius yaw_speed(values.saved_radius);
    // One list serves both the note in the record and the calculation, so the two cannot differ.
    const std::vector<Real> inputs = {values.radius, values.drag_factor};
    // The radius shown before may make the root fail: the radius taken is
    // noted first, so that an entry ended by the error says so too.
    record.taking(yaw_speed, inputs);
    const formulas::Worked worked = yaw_speed.work(inputs);
    // The radius used may be the offered one instead of the typed answer, so it is read back:
    // values.radius then agrees with the speed beside it.
    values.radius = worked[yaw_speed.radius];
    values.speed = worked[yaw_speed.speed];
    record.calculated(worked);
    blank_lines(console, 4);
    co_return co_await show_car_speed(console, values, record);
}

}  // namespace korvanex
