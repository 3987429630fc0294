#pragma once
// The settings of a request (the trials, the seed, the coverage, the
// significant digits of Monte Carlo's uncertainty) as every
// front end reads them: the command line and the worksheet page from the
// text typed, a batch line from its JSON numbers, so that the three take and
// refuse the same values with the same words.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "uncertainty/request/case.h"
#include "uncertainty/request/json_text.h"

namespace korvanex::uncertainty {

// A whole number as typed: decimal digits and nothing else ("010" is ten),
// so that no sign, blank, point, exponent or base is taken, and a number
// beyond 2^64 - 1 is refused rather than wrapped round.
std::optional<std::uint64_t> whole_number(std::string_view text);

// The whole numbers a setting takes, from `least` to `most`.
struct WholeNumberRange {
    std::uint64_t least;
    std::uint64_t most;

    // What the setting must be, to follow its name: "must be a whole number
    // from 1 to 1000000000".
    std::string rule() const;
    // The value typed, or none when it is not such a whole number.
    std::optional<std::uint64_t> read(std::string_view text) const;
    // The value of a batch line's JSON number, written as a whole number is
    // typed: 1e3, 1000.0, -1 and what is beyond 2^64 - 1 are refused, as
    // the same texts are on the command line.
    std::optional<std::uint64_t> read_number(const Json& value) const;
};

inline constexpr WholeNumberRange trials_range{1, most_trials};
inline constexpr WholeNumberRange seed_range{0, std::numeric_limits<std::uint64_t>::max()};
inline constexpr WholeNumberRange digits_range{1, 2};

// The trials: a whole number of them, or "auto" (a batch line's text
// "auto") for trials until the figures are stable.
inline constexpr std::string_view adaptive_trials = "auto";
struct TrialsSetting {
    bool adaptive;
    std::uint64_t trials;  // unused when adaptive
};
std::string trials_rule();
std::optional<TrialsSetting> read_trials(std::string_view text);
std::optional<TrialsSetting> read_trials_value(const Json& value);

// A decimal number as typed: decimal digits with at most one point and an
// optional exponent, an optional minus sign before them ("-.5", "95E-2"),
// without a plus sign, a blank or a base: a correlation's coefficient on
// the page.
std::optional<double> read_decimal(std::string_view text);

// The coverage probability, strictly between 0 and 1: typed as such a
// decimal without a sign ("0.95", ".95", "95E-2"), or a batch line's JSON
// number.
inline constexpr std::string_view coverage_rule = "must be a number between 0 and 1";
std::optional<double> read_coverage(std::string_view text);
std::optional<double> read_coverage_number(const Json& value);

}  // namespace korvanex::uncertainty
