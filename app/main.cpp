// The one place that picks a front end. The terminal edition reads the
// command line, opens the record file, takes the terminal over, runs and gives
// it back; the WebAssembly build runs in a web page instead.

#ifdef __EMSCRIPTEN__

#include <cstdio>
#include <exception>

#include "app/startup.h"
#include "web/page_device.h"
#include "web/page_record.h"

namespace {

constexpr int exit_internal_fault = 70;

// The record is the page's, for the whole session, over every run.
int run_in_page(korvanex::PageRecord& record) {
    try {
        korvanex::PageDevice page;
        return korvanex::run_program(page, {&record, ""});
    } catch (const std::exception& fault) {
        std::fprintf(stderr, "korvanex: internal error: %s\n", fault.what());
        return exit_internal_fault;
    }
}

}  // namespace

// Each run ends with its status on the page, which may start another one, with
// all of the program's state made afresh.
int main() {
    korvanex::PageRecord record;
    for (;;) {
        korvanex::show_exit_status(run_in_page(record));
        korvanex::wait_for_start_again();
    }
}

#else

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <exception>
#include <optional>
#include <string_view>
#include <vector>

#include "app/calc_command.h"
#include "app/command_line.h"
#include "app/startup.h"
#include "platform/record_file.h"
#include "platform/terminal.h"

namespace {

constexpr int exit_bad_start = 2;  // a bad command line, an unusable record file or terminal
constexpr int exit_record_failed = 3;
constexpr int exit_internal_fault = 70;

int run_on_terminal(const korvanex::RecordSettings& record) {
    korvanex::TerminalDevice terminal;
    return korvanex::run_program(terminal, record);
}

// The record file is opened before the terminal is taken, so that a file it
// cannot use is refused on a terminal left as it was.
int run_recording(const korvanex::CommandLine& command) {
    std::optional<korvanex::RecordFile> record;
    if (command.record_file) record.emplace(*command.record_file);
    const int status = run_on_terminal({record ? &*record : nullptr, command.case_reference});
    if (!record || !record->failure()) return status;
    std::fprintf(stderr, "korvanex: %s\n", record->failure()->c_str());
    // A fatal run-time error's status says more than the lost entry.
    return status == korvanex::exit_normal ? exit_record_failed : status;
}

int show(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (std::fflush(stdout) == 0) return korvanex::exit_normal;
    std::perror("korvanex: standard output");
    return exit_bad_start;
}

int refuse(const korvanex::CommandLine& command) {
    const std::string_view usage = korvanex::usage_text();
    std::fprintf(stderr, "korvanex: %s\n%.*s", command.problem.c_str(), static_cast<int>(usage.size()), usage.data());
    return exit_bad_start;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    // argv[0] is the program's name, when it is there at all.
    const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
    if (!arguments.empty() && arguments.front() == "calc")
        return korvanex::run_calc_command(std::span(arguments).subspan(1));
    const korvanex::CommandLine command = korvanex::read_command_line(arguments);
    try {
        switch (command.action) {
            case korvanex::CommandLineAction::show_help: return show(korvanex::help_text());
            case korvanex::CommandLineAction::show_version: return show(korvanex::version_text());
            case korvanex::CommandLineAction::refuse: return refuse(command);
            case korvanex::CommandLineAction::run: return run_recording(command);
        }
    } catch (const korvanex::RecordFileUnusable& problem) {
        std::fprintf(stderr, "korvanex: %s\n", problem.what());
        return exit_bad_start;
    } catch (const korvanex::TerminalUnavailable& problem) {
        std::fprintf(stderr, "korvanex: %s\n", problem.what());
        return exit_bad_start;
    } catch (const std::exception& fault) {
        // The terminal has been given back by now, so the message can be read.
        std::fprintf(stderr, "korvanex: internal error: %s\n", fault.what());
        return exit_internal_fault;
    }
    return exit_internal_fault;
}

#endif
