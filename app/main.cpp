// The program's front end is picked here: a real terminal, or, in the
// WebAssembly build, a web page.

#include <clocale>
#include <cstdio>
#include <exception>

#include "app/startup.h"

#ifdef __EMSCRIPTEN__
#include "web/page_device.h"
#else
#include "platform/terminal.h"
#endif

namespace {

constexpr int exit_internal_fault = 70;

#ifdef __EMSCRIPTEN__

int run_in_page() {
    try {
        korvanex::PageDevice page;
        return korvanex::run_program(page);
    } catch (const std::exception& fault) {
        std::fprintf(stderr, "korvanex: internal error: %s\n", fault.what());
        return exit_internal_fault;
    }
}

#else

constexpr int exit_no_terminal = 2;

int run_on_terminal() {
    korvanex::TerminalDevice terminal;
    return korvanex::run_program(terminal);
}

#endif

}  // namespace

#ifdef __EMSCRIPTEN__

// Each run ends with its status on the page, which may start another one, with
// all of the program's state made afresh.
int main() {
    for (;;) {
        korvanex::show_exit_status(run_in_page());
        korvanex::wait_for_start_again();
    }
}

#else

int main() {
    std::setlocale(LC_ALL, "");
    try {
        return run_on_terminal();
    } catch (const korvanex::TerminalUnavailable& problem) {
        std::fprintf(stderr, "korvanex: %s\n", problem.what());
        return exit_no_terminal;
    } catch (const std::exception& fault) {
        // The terminal has been given back by now, so the message can be read.
        std::fprintf(stderr, "korvanex: internal error: %s\n", fault.what());
        return exit_internal_fault;
    }
}

#endif
