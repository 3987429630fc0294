// The one place that picks a front end. The terminal edition reads the
// command line, opens the record file, takes the terminal over, runs and gives
// it back; the WebAssembly build runs in a web page instead.

#ifdef __EMSCRIPTEN__

#include <exception>
#include <string>

#include <emscripten/console.h>

#include "app/startup.h"
#include "interfaces/task.h"
#include "web/page_device.h"
#include "web/page_record.h"

namespace {

constexpr int exit_internal_fault = 70;

// The record is the page's, for the whole session, over every run.
korvanex::PageRecord record;

korvanex::Task<int> program_in_page(korvanex::PageDevice& page) {
    try {
        co_return co_await korvanex::run_program(page, {&record, ""});
    } catch (const std::exception& fault) {
        // The browser's console, without the C library's streams in the module.
        emscripten_console_error((std::string("korvanex: internal error: ") + fault.what()).c_str());
    }
    co_return exit_internal_fault;
}

}  // namespace

// Each run ends with its status on the page, which may start another one, with
// all of the program's state made afresh. The runs go on in the page's
// events after main has returned.
int main() {
    korvanex::run_in_page(program_in_page);
    return 0;
}

#else

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "app/calc_command.h"
#include "app/case_command.h"
#include "app/command_line.h"
#include "app/startup.h"
#include "console/ended_by_signal.h"
#include "platform/record_file.h"
#include "platform/terminal.h"
#include "platform/terminal_signals.h"

namespace {

constexpr int exit_bad_start = 2;  // a bad command line, an unusable record file or terminal
constexpr int exit_record_failed = 3;
constexpr int exit_internal_fault = 70;

// A closed standard descriptor would be taken by the next file opened, the
// record's, and the messages meant for standard error would land in it.
void open_missing_standard_descriptors() {
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = open("/dev/null", O_RDWR);  // takes the lowest free number: this one
        if (opened != descriptor && opened >= 0) close(opened);
    }
}

// The record waits for another program's lock, or for a device that takes
// no more for now, through the terminal, which goes on watching its keyboard
// and signals meanwhile.
class LockWaitOnTerminal {
public:
    LockWaitOnTerminal(korvanex::RecordFile* record, korvanex::LockWait& wait) : record_(record) {
        if (record_ != nullptr) record_->wait_for_locks_with(&wait);
    }
    ~LockWaitOnTerminal() {
        if (record_ != nullptr) record_->wait_for_locks_with(nullptr);
    }
    LockWaitOnTerminal(const LockWaitOnTerminal&) = delete;
    LockWaitOnTerminal& operator=(const LockWaitOnTerminal&) = delete;

private:
    korvanex::RecordFile* record_;
};

int run_on_terminal(korvanex::RecordFile* record, const std::string& case_reference) {
    korvanex::TerminalDevice terminal;
    const LockWaitOnTerminal waiting(record, terminal);
    return terminal.run(korvanex::run_program(terminal, {record, case_reference}));
}

void report_record_failure(const std::optional<korvanex::RecordFile>& record) {
    if (record && record->failure()) std::fprintf(stderr, "korvanex: %s\n", record->failure()->c_str());
}

// The record file is opened before the terminal is taken, so that a file it
// cannot use is refused on a terminal left as it was. A run that cannot take
// the terminal leaves no new file behind.
int run_recording(const korvanex::CommandLine& command) {
    std::optional<korvanex::RecordFile> record;
    if (command.record_file) record.emplace(*command.record_file);
    int status = korvanex::exit_normal;
    try {
        status = run_on_terminal(record ? &*record : nullptr, command.case_reference);
    } catch (const korvanex::TerminalUnavailable&) {
        if (record) record->remove_if_created_empty();
        throw;
    } catch (const korvanex::EndedBySignal& ended) {
        report_record_failure(record);
        korvanex::end_by_signal(ended.number);
    }
    report_record_failure(record);
    if (!record || !record->failure()) return status;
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
    // argv[0] is the program's name, when it is there at all.
    const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
    // calc reports a closed standard output as the failed write it is, and
    // writes nothing that a locale would change.
    if (!arguments.empty() && arguments.front() == "calc")
        return korvanex::run_calc_command(std::span(arguments).subspan(1));
    if (!arguments.empty() && arguments.front() == "case")
        return korvanex::run_case_command(std::span(arguments).subspan(1));
    open_missing_standard_descriptors();
    std::setlocale(LC_ALL, "");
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
