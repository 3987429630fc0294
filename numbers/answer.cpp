#include "numbers/answer.h"

#include <algorithm>
#include <cstdint>

#include "numbers/conversion.h"
#include "numbers/display.h"

namespace korvanex {

namespace {

constexpr char blank = ' ';
constexpr char quote = '"';

std::size_t skip_blanks(std::string_view line, std::size_t from) {
    const std::size_t next = line.find_first_not_of(blank, from);
    return next == std::string_view::npos ? line.size() : next;
}

// Everything after the opening mark up to the closing one (or the end);
// only blanks may follow the closing mark.
std::optional<std::string> quoted_text(std::string_view line, std::size_t opening) {
    const std::size_t closing = line.find(quote, opening + 1);
    if (closing == std::string_view::npos) return std::string(line.substr(opening + 1));
    if (skip_blanks(line, closing + 1) != line.size()) return std::nullopt;
    return std::string(line.substr(opening + 1, closing - opening - 1));
}

// Up to the first comma, which makes the answer unacceptable; trailing
// blanks are dropped.
std::optional<std::string> plain_text(std::string_view line, std::size_t start) {
    if (line.find(',', start) != std::string_view::npos) return std::nullopt;
    const std::size_t last = line.find_last_not_of(blank);
    if (last == std::string_view::npos || last < start) return std::string();
    return std::string(line.substr(start, last + 1 - start));
}

// A decimal number as its significant digits and the power of ten of the
// last one; zero has no digits.
struct DecimalValue {
    bool negative = false;
    std::string digits;
    std::int64_t exponent = 0;
    friend bool operator==(const DecimalValue&, const DecimalValue&) = default;
};

// Far beyond any exponent a Real's display or an accepted answer can have,
// so that a longer one cannot overflow the count.
constexpr std::int64_t exponent_limit = 1'000'000;

bool is_ignored(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Reads as the number conversion does: blanks, tabs and line feeds anywhere,
// a sign, digits with one point, and an exponent after E or D. None for an
// & number, which is an integer shown as it is.
std::optional<DecimalValue> decimal_value(std::string_view text) {
    std::string characters;
    for (const char c : text)
        if (!is_ignored(c)) characters.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    if (!characters.empty() && characters.front() == '&') return std::nullopt;
    DecimalValue value;
    std::size_t at = 0;
    if (at < characters.size() && (characters[at] == '-' || characters[at] == '+')) value.negative = characters[at++] == '-';
    bool after_point = false;
    for (; at < characters.size(); ++at) {
        const char c = characters[at];
        if (c == '.' && !after_point) {
            after_point = true;
        } else if (c >= '0' && c <= '9') {
            value.digits.push_back(c);
            if (after_point) --value.exponent;
        } else {
            break;
        }
    }
    if (at < characters.size() && (characters[at] == 'E' || characters[at] == 'D')) {
        ++at;
        bool negative_exponent = false;
        if (at < characters.size() && (characters[at] == '-' || characters[at] == '+'))
            negative_exponent = characters[at++] == '-';
        std::int64_t exponent = 0;
        for (; at < characters.size() && characters[at] >= '0' && characters[at] <= '9'; ++at)
            exponent = std::min(exponent * 10 + (characters[at] - '0'), exponent_limit);
        value.exponent += negative_exponent ? -exponent : exponent;
    }
    value.digits.erase(0, std::min(value.digits.find_first_not_of('0'), value.digits.size()));
    while (!value.digits.empty() && value.digits.back() == '0') {
        value.digits.pop_back();
        ++value.exponent;
    }
    if (value.digits.empty()) return DecimalValue{};
    return value;
}

}  // namespace

std::optional<Real> convert_number_answer(std::string_view line, ErrorLocation location) {
    const Conversion conversion = to_real(line, NumberSource::answer, location);
    if (skip_blanks(line, conversion.end) != line.size()) return std::nullopt;
    return conversion.value;
}

std::optional<std::string> convert_text_answer(std::string_view line) {
    const std::size_t start = skip_blanks(line, 0);
    if (start < line.size() && line[start] == quote) return quoted_text(line, start);
    return plain_text(line, start);
}

bool shows_as_typed(std::string_view typed, Real value) {
    const std::optional<DecimalValue> as_typed = decimal_value(typed);
    return !as_typed || *as_typed == decimal_value(real_to_text(value));
}

}  // namespace korvanex
