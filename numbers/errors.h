#pragma once
// Run-time errors: the three failures a number or screen operation can raise,
// carried as an exception with the code and the place of the failing call.
// The line input catches them while it converts an answer; the program's top
// level catches every other one and ends the run with the report.

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace korvanex {

enum class ErrorCode : std::uint8_t {
    illegal_function_call = 5,
    overflow = 6,
    division_by_zero = 11,
};

std::string_view error_message(ErrorCode code);

// The place of a call, taken from the caller's source position through default
// arguments: `void f(CallSite site = {})` records where f was called.
struct CallSite {
    const char* file;
    unsigned line;
    constexpr CallSite(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE())
        : file(file), line(line) {}
};

// The two halves of the address in an error report: the unit is the number of
// the program's source file (see errors.cpp), the place is the line in it.
// Each failing operation of the screens stands on its own line, so one address
// names one operation.
struct ErrorLocation {
    std::uint16_t unit;
    std::uint16_t place;
    static ErrorLocation of(CallSite site);
    friend bool operator==(ErrorLocation, ErrorLocation) = default;
};

class RuntimeError : public std::exception {
public:
    RuntimeError(ErrorCode code, ErrorLocation location) : code_(code), location_(location) {}
    ErrorCode code() const noexcept { return code_; }
    ErrorLocation location() const noexcept { return location_; }
    const char* what() const noexcept override;

    // "<message> at address UUUU:PPPP"
    std::string report() const;

private:
    ErrorCode code_;
    ErrorLocation location_;
};

[[noreturn]] void raise_error(ErrorCode code, CallSite site = {});

}  // namespace korvanex
