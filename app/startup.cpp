#include "app/startup.h"

#include <array>
#include <string_view>

#include "app/menu.h"
#include "console/ended_by_signal.h"
#include "numbers/errors.h"
#include "screens/flow.h"

namespace korvanex {

namespace {

struct TitleText {
    int row;
    int column;
    std::string_view text;
};

// The notice's second line follows the first, so it carries no place.
constexpr std::array<TitleText, 6> placed_title_texts = {{
    {4, 33, "KORVANEX"},
    {5, 35, "Ver. 2.0"},
    {6, 38, "by"},
    {8, 34, "Accident Reconstruction"},
    {9, 33, "Traffic Investigation Unit"},
    {20, 1, "Speed, drag factor, skid distance and curve radius from scene measurements."},
}};
constexpr std::string_view notice_second_line =
    "Check every result by hand before it goes into a report.";

constexpr int title_pause_count = 5000;

void end_program(Console& console) {
    console.new_line();
    console.device().present(console);
}

void report_fatal_error(Console& console, const RuntimeError& error) {
    console.new_line();
    console.write_text(error.report());
    console.new_line();
    end_program(console);
}

void break_program(Console& console) {
    console.new_line();
    console.write_text("*Break*");
    end_program(console);
}

Task<> start_up(Console& console, WorkingValues& values, CaseRecord& record) {
    console.soft_key_line_off();
    console.set_color(colors::screen);
    co_await title_screen(console, values);
    co_await main_menu(console, values, record);
}

}  // namespace

Task<int> run_program(Device& device, RecordSettings settings) {
    Console console(device);
    WorkingValues values;
    CaseRecord record(settings);
    // Without a record the answers need not be told to anyone.
    if (settings.sink != nullptr) console.observe_answers(&record);
    try {
        co_await start_up(console, values, record);
    } catch (const RuntimeError& error) {
        record.end_program(error.report());
        report_fatal_error(console, error);
        // A run that ends on a failed operation must not look like a success.
        co_return exit_fatal_error;
    } catch (const BreakKeyPressed&) {
        record.end_program("broken off by the break key");
        break_program(console);
        co_return exit_normal;
    } catch (const EndedBySignal& ended) {
        // The front end gives the terminal back and ends by the same signal.
        record.end_program("ended by signal " + ended.name);
        throw;
    }
    end_program(console);
    co_return exit_normal;
}

Task<> title_screen(Console& console, WorkingValues& values) {
    for (const TitleText& title : placed_title_texts) {
        console.locate(title.row, title.column);
        console.print_text(title.text, Then::end_line);
    }
    console.print_text(notice_second_line, Then::end_line);
    co_await delay_count(console, values, title_pause_count);
    console.clear_screen();
}

}  // namespace korvanex
