#include "numbers/errors.h"

#include <array>
#include <cstdio>

namespace korvanex {

namespace {

// Unit numbers of the report addresses, counted from 0001; a file not listed
// is unit 0000.
constexpr std::array<std::string_view, 13> unit_files = {
    "numbers/real.cpp",                  // 0001
    "numbers/conversion.cpp",            // 0002
    "console/screen.cpp",                // 0003
    "console/line_input.cpp",            // 0004
    "app/startup.cpp",                   // 0005
    "app/menu.cpp",                      // 0006
    "app/screen_flow.cpp",               // 0007
    "screens/skid.cpp",                  // 0008
    "screens/yaw_radius.cpp",            // 0009
    "screens/flip_fall.cpp",             // 000A
    "screens/combined_conversions.cpp",  // 000B
    "screens/crush_damage.cpp",          // 000C
    "screens/collision_energy.cpp",      // 000D
};

std::uint16_t unit_of(std::string_view file) {
    for (std::size_t index = 0; index < unit_files.size(); ++index) {
        if (file.ends_with(unit_files[index])) return static_cast<std::uint16_t>(index + 1);
    }
    return 0;
}

}  // namespace

std::string_view error_message(ErrorCode code) {
    switch (code) {
        case ErrorCode::illegal_function_call: return "Illegal function call";
        case ErrorCode::overflow: return "Overflow";
        case ErrorCode::division_by_zero: return "Division by zero";
    }
    return "Unprintable error";
}

ErrorLocation ErrorLocation::of(CallSite site) {
    return {unit_of(site.file), static_cast<std::uint16_t>(site.line)};
}

const char* RuntimeError::what() const noexcept { return error_message(code_).data(); }

std::string RuntimeError::report() const {
    char address[16];
    std::snprintf(address, sizeof address, "%04X:%04X", location_.unit, location_.place);
    return std::string(error_message(code_)) + " at address " + address;
}

void raise_error(ErrorCode code, CallSite site) { throw RuntimeError(code, ErrorLocation::of(site)); }

}  // namespace korvanex
