// The program on a real terminal: take the terminal over, run, give it back.

#include <clocale>
#include <cstdio>
#include <exception>

#include "app/startup.h"
#include "platform/terminal.h"

namespace {

constexpr int exit_no_terminal = 2;
constexpr int exit_internal_fault = 70;

int run_on_terminal() {
    korvanex::TerminalDevice terminal;
    return korvanex::run_program(terminal);
}

}  // namespace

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
