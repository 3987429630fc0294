#pragma once
// Run-time errors: the three failures a number or screen operation can raise,
// carried as an exception with the code and the address of the failing
// operation. The line input catches them while it converts an answer; the
// program's top level catches every other one and ends the run with the
// report.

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

// The address of a failing operation, "UUUU:PPPP" in the report: the number
// of the unit it stands in and the place it was given there. Each operation
// that can fail gets its address where it is written, so that an edit
// elsewhere moves no address.
struct ErrorLocation {
    std::uint16_t unit = 0;
    std::uint16_t place = 0;

    constexpr std::uint32_t packed() const { return std::uint32_t{unit} << 16 | place; }
    static constexpr ErrorLocation unpacked(std::uint32_t address) {
        return {static_cast<std::uint16_t>(address >> 16), static_cast<std::uint16_t>(address & 0xFFFF)};
    }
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

[[noreturn]] void raise_error(ErrorCode code, ErrorLocation location);

}  // namespace korvanex
