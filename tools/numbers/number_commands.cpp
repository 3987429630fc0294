/*
 * Runs one text command and gives its outcome as text. run_number_command splits the line at its
 * first blank, finds the name in the table and hands the rest to that handler. The handlers that
 * take constants share on_reals, which reads them and turns a RuntimeError into an error result;
 * the answer, menu and nearest handlers take the text itself and deal with failure on their own.
 * Nothing is kept from one command to the next.
 */
#include "number_commands.h"

#include <array>
#include <optional>

#include "hex_real.h"
#include "numbers/answer.h"
#include "numbers/conversion.h"
#include "numbers/display.h"

namespace korvanex {

namespace {

const std::string invalid = "invalid";

std::string error_result(const RuntimeError& error) {
    return "error " + std::to_string(static_cast<int>(error.code()));
}

// The blank-separated constants of the argument, exactly `count` of them.
template <std::size_t count>
std::optional<std::array<Real, count>> read_reals(std::string_view argument) {
    std::array<Real, count> reals;
    std::size_t position = 0;
    for (Real& real : reals) {
        const std::size_t start = argument.find_first_not_of(' ', position);
        if (start == std::string_view::npos) return std::nullopt;
        // The last constant has no blank behind it, so find gives npos and the minimum cuts it to
        // the end. In "0x1p+0  0x1p+1" the constants span 0 to 6 and 8 to 14.
        position = std::min(argument.find(' ', start), argument.size());
        const std::optional<Real> read = hex_to_real(argument.substr(start, position - start));
        if (!read) return std::nullopt;
        real = *read;
    }
    // Anything but blanks behind the last constant is one operand too many.
    if (argument.find_first_not_of(' ', position) != std::string_view::npos) return std::nullopt;
    return reals;
}

// `operation` on the constants of the argument, with its run-time error as
// the result.
template <std::size_t count, typename Operation>
std::string on_reals(std::string_view argument, Operation operation) {
    // Reading stays outside the try: an unreadable operand is "invalid", while a failing
    // calculation reports its code.
    const std::optional<std::array<Real, count>> operands = read_reals<count>(argument);
    if (!operands) return invalid;
    try {
        return operation(*operands);
    } catch (const RuntimeError& error) {
        return error_result(error);
    }
}

using Reals1 = std::array<Real, 1>;
using Reals2 = std::array<Real, 2>;

std::string display(std::string_view argument) {
    return on_reals<1>(argument, [](const Reals1& x) { return '"' + real_to_text(x[0]) + '"'; });
}

// An empty optional becomes "redo", and a RuntimeError becomes "overflow" whatever its code.
std::string answer(std::string_view text) {
    try {
        const std::optional<Real> value = convert_number_answer(text, {});
        return value ? real_to_hex(*value) : "redo";
    } catch (const RuntimeError&) {
        return "overflow";
    }
}

std::string menu(std::string_view text) {
    try {
        return real_to_hex(to_real(text, NumberSource::menu, {}).value);
    } catch (const RuntimeError& error) {
        return error_result(error);
    }
}

// The sum becomes a Real only through at({}), which runs inside the try of on_reals, so an error
// thrown there is reported by its code. The next three handlers work the same way.
std::string add(std::string_view argument) {
    return on_reals<2>(argument, [](const Reals2& x) { return real_to_hex((x[0] + x[1]).at({})); });
}

std::string subtract(std::string_view argument) {
    return on_reals<2>(argument, [](const Reals2& x) { return real_to_hex((x[0] - x[1]).at({})); });
}

std::string multiply(std::string_view argument) {
    return on_reals<2>(argument, [](const Reals2& x) { return real_to_hex((x[0] * x[1]).at({})); });
}

std::string divide(std::string_view argument) {
    return on_reals<2>(argument, [](const Reals2& x) { return real_to_hex((x[0] / x[1]).at({})); });
}

// This goes through power with the exponent 2, not through a multiplication. The optional can be
// dereferenced unchecked because 2 is exactly a Real.
std::string square(std::string_view argument) {
    return on_reals<1>(argument, [](const Reals1& x) { return real_to_hex(power(x[0], *Real::exactly(2)).at({})); });
}

std::string root(std::string_view argument) {
    return on_reals<1>(argument, [](const Reals1& x) { return real_to_hex(square_root(x[0]).at({})); });
}

std::string round(std::string_view argument) {
    return on_reals<1>(argument, [](const Reals1& x) { return std::to_string(round_to_integer(x[0], {})); });
}

// The sign is taken off first and put back at the end, so only the magnitude is converted. Text
// without a magnitude is "invalid"; a magnitude that Real::exactly refuses gives the overflow
// code.
std::string nearest(std::string_view decimal) {
    const bool negative = decimal.starts_with('-');
    if (negative || decimal.starts_with('+')) decimal.remove_prefix(1);
    const std::optional<double> magnitude = literals::detail::nearest(decimal);
    if (!magnitude) return invalid;
    const std::optional<Real> value = Real::exactly(*magnitude);
    if (!value) return "error " + std::to_string(static_cast<int>(ErrorCode::overflow));
    return real_to_hex(negative ? -*value : *value);
}

struct Command {
    std::string_view name;
    std::string (*run)(std::string_view argument);
};

// The names are what callers type and may differ from the functions, as pow2 does from square.
// Keep the size equal to the rows: a spare entry would have an empty name and a null function,
// which an empty line would match and call.
constexpr std::array<Command, 11> commands{{
    {"display", display},
    {"answer", answer},
    {"menu", menu},
    {"add", add},
    {"sub", subtract},
    {"mul", multiply},
    {"div", divide},
    {"pow2", square},
    {"sqrt", root},
    {"round", round},
    {"nearest", nearest},
}};

}  // namespace

std::string run_number_command(std::string_view line) {
    // A line without a blank is all name, with an empty argument. Only one blank is removed, so
    // further ones stay in the argument.
    const std::size_t blank = std::min(line.find(' '), line.size());
    const std::string_view name = line.substr(0, blank);
    const std::string_view argument = blank < line.size() ? line.substr(blank + 1) : std::string_view();
    for (const Command& command : commands) {
        if (command.name == name) return command.run(argument);
    }
    return invalid;
}

}  // namespace korvanex
