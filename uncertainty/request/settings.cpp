/*
 * Reads settings from typed text or from JSON values, returning none for what does not fit so that
 * the caller can word the refusal with the matching rule. Whole numbers are read digit by digit
 * and then held to a range. Decimals are checked for their form, respelled as JSON and converted
 * by the JSON parser, and a coverage then goes through one range test whichever way it came. No
 * state is kept between calls.
 */
#include "uncertainty/request/settings.h"

#include <algorithm>

#include "console/joined.h"

namespace korvanex::uncertainty {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Returns the index of the first non-digit, which is `at` itself when no digit stands there and
// may be text.size().
std::size_t digits_from(std::string_view text, std::size_t at) {
    while (at < text.size() && is_digit(text[at])) ++at;
    return at;
}

// Digits with at most one point, at least one digit among them, and an
// optional exponent of E or e, a sign and digits.
bool is_decimal(std::string_view text) {
    std::size_t at = digits_from(text, 0);
    std::size_t digits = at;
    if (at < text.size() && text[at] == '.') {
        const std::size_t after_point = digits_from(text, at + 1);
        // Takes off the point itself: in ".95" after_point is 3 and at is 0, which makes 2 digits.
        // A lone "." counts 0 and is refused below.
        digits += after_point - at - 1;
        at = after_point;
    }
    if (digits == 0) return false;
    if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        const std::size_t exponent_end = digits_from(text, at);
        // An exponent needs a digit of its own, so "95E" and "95E-" are refused.
        if (exponent_end == at) return false;
        at = exponent_end;
    }
    return at == text.size();
}

std::optional<double> coverage_in_range(double coverage) {
    // Tested on the double, after rounding: a typed 0.99999999999999999999 has become 1 and is
    // refused. Written as a negated "inside" so that a NaN would fail too.
    if (!(coverage > 0 && coverage < 1)) return std::nullopt;
    return coverage;
}

}  // namespace

std::optional<std::uint64_t> whole_number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (!is_digit(c)) return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, since unsigned arithmetic would wrap silently. With value
        // 1844674407370955161 the digit 5 just fits, giving 2^64 - 1, while a 6 lowers the limit
        // to ...160 and is refused.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::string WholeNumberRange::rule() const {
    return joined({"must be a whole number from ", std::to_string(least), " to ", std::to_string(most)});
}

std::optional<std::uint64_t> WholeNumberRange::read(std::string_view text) const {
    const auto value = whole_number(text);
    if (!value || *value < least || *value > most) return std::nullopt;
    return value;
}

// JSON writes a whole number in digits with no leading zero: the parser's
// unsigned numbers are exactly those.
std::optional<std::uint64_t> WholeNumberRange::read_number(const Json& value) const {
    if (!value.is_number_unsigned()) return std::nullopt;
    const auto number = value.get<std::uint64_t>();
    if (number < least || number > most) return std::nullopt;
    return number;
}

std::string trials_rule() { return joined({trials_range.rule(), " or ", adaptive_trials}); }

std::optional<TrialsSetting> read_trials(std::string_view text) {
    if (text == adaptive_trials) return TrialsSetting{true, default_trials};
    const auto trials = trials_range.read(text);
    if (!trials) return std::nullopt;
    return TrialsSetting{false, *trials};
}

std::optional<TrialsSetting> read_trials_value(const Json& value) {
    if (value.is_string()) {
        // Text is taken for the one word alone: "1000" in quotes is refused, though 1000 as a
        // number is read.
        if (value.get<std::string>() != adaptive_trials) return std::nullopt;
        return TrialsSetting{true, default_trials};
    }
    const auto trials = trials_range.read_number(value);
    if (!trials) return std::nullopt;
    return TrialsSetting{false, *trials};
}

// Read as JSON spells the same number (a digit on each side of the point,
// no leading zero), whose reader takes a point as a point whatever the
// locale, and refuses a number beyond a double.
std::optional<double> read_decimal(std::string_view text) {
    const bool negative = text.starts_with('-');
    if (negative) text.remove_prefix(1);
    if (!is_decimal(text)) return std::nullopt;
    std::string_view whole = text.substr(0, digits_from(text, 0));
    std::string_view rest = text.substr(whole.size());
    // For "000" the search finds nothing and returns npos, which min cuts to the length; whole is
    // then empty and is spelled "0" below.
    whole.remove_prefix(std::min(whole.find_first_not_of('0'), whole.size()));
    std::string spelling = negative ? "-" : "";
    spelling += whole.empty() ? "0" : std::string(whole);
    if (rest.starts_with('.')) {
        // "007.E2" has an empty fraction here, so it is respelled "7.0E2" and read as 700.
        const std::string_view fraction = rest.substr(1, digits_from(rest, 1) - 1);
        spelling.append(".").append(fraction.empty() ? "0" : fraction);
        rest.remove_prefix(1 + fraction.size());
    }
    spelling += rest;
    // The false turns exceptions off: a failed parse gives a discarded value, which is_number then
    // rejects.
    const Json number = Json::parse(spelling, nullptr, false);
    if (!number.is_number()) return std::nullopt;
    return number.get<double>();
}

std::optional<double> read_coverage(std::string_view text) {
    // Looks at the leading sign only; the minus in "95E-2" belongs to the exponent and passes.
    if (text.starts_with('-')) return std::nullopt;
    const auto number = read_decimal(text);
    if (!number) return std::nullopt;
    return coverage_in_range(*number);
}

std::optional<double> read_coverage_number(const Json& value) {
    if (!value.is_number()) return std::nullopt;
    return coverage_in_range(value.get<double>());
}

}  // namespace korvanex::uncertainty
