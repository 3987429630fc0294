/*
 * Maps error codes to fixed message texts and throws them with the failing operation's address,
 * which becomes text only when a report is requested.
 */
#include "numbers/errors.h"

#include <array>
#include <cstdio>

namespace korvanex {

std::string_view error_message(ErrorCode code) {
    switch (code) {
        case ErrorCode::illegal_function_call: return "Illegal function call";
        case ErrorCode::overflow: return "Overflow";
        case ErrorCode::division_by_zero: return "Division by zero";
    }
    return "Unprintable error";
}

// The view covers a whole string literal, so its data ends in a null and outlives the exception.
const char* RuntimeError::what() const noexcept { return error_message(code_).data(); }

std::string RuntimeError::report() const {
    std::array<char, 16> address{};
    // Unit 8, place 3 gives "0008:0003".
    std::snprintf(address.data(), address.size(), "%04X:%04X", unsigned{location_.unit}, unsigned{location_.place});
    return std::string(error_message(code_)) + " at address " + address.data();
}

void raise_error(ErrorCode code, ErrorLocation location) { throw RuntimeError(code, location); }

}  // namespace korvanex
