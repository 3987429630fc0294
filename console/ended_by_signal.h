#pragma once
// A front end ends the program on a signal from outside (SIGTERM, SIGHUP and
// the like) by throwing this from a wait. The program unwinds as it does for
// the break key: its top level writes the entry a result has begun with how
// it ended, and the front end then gives the terminal back, reports what the
// record lost and ends by the same signal.

#include <exception>
#include <string>
#include <utility>

namespace korvanex {

struct EndedBySignal : std::exception {
    EndedBySignal(int signal_number, std::string signal_name)
        : number(signal_number), name(std::move(signal_name)) {}
    const char* what() const noexcept override { return name.c_str(); }

    int number;        // as the front end numbers it, to end by it
    std::string name;  // "SIGTERM"
};

}  // namespace korvanex
