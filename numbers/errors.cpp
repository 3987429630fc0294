/*
 * Maps error codes to fixed messages, which what() returns bare and report() extends with the
 * failing address.
 */
#include "numbers/errors.h"

#include "numbers/display.h"

namespace korvanex {

std::string_view error_message(ErrorCode code) {
    switch (code) {
        case ErrorCode::illegal_function_call: return "Illegal function call";
        case ErrorCode::overflow: return "Overflow";
        case ErrorCode::division_by_zero: return "Division by zero";
    }
    return "Unprintable error";
}

// Relies on error_message returning whole string literals, whose data() is null-terminated and
// outlives the exception.
const char* RuntimeError::what() const noexcept { return error_message(code_).data(); }

std::string RuntimeError::report() const {
    // Zero-padded to four digits: unit 31 prints as 001F.
    return std::string(error_message(code_)) + " at address " + hexadecimal_digits(location_.unit, 4) + ":" +
           hexadecimal_digits(location_.place, 4);
}

void raise_error(ErrorCode code, ErrorLocation location) { throw RuntimeError(code, location); }

}  // namespace korvanex
