#pragma once
// A request as one line of JSON: what `korvanex calc --batch` reads, and
// what the worksheet page saves as a case and opens again, so that both
// take and refuse the same lines.
//   {"calculation": "skid-speed", "inputs": {"distance": "100", "drag": ".7..0.8"},
//    "trials": 100000, "seed": 7, "coverage": 0.95, "case": "K-7", "notes": "..."}
// Input values are texts, as on the command line; "trials" (a number or
// "auto"), "digits", "seed" and "coverage" may be left out; other keys
// ("case", "notes") are the reader's.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "uncertainty/analysis.h"
#include "uncertainty/report_json.h"

namespace korvanex::uncertainty {

// What is wrong with a trial count or a coverage, worded to follow the
// name of the setting ("must be from 1 to 1000000000"); none when it is fine.
std::optional<std::string> trials_problem(std::uint64_t trials);
std::optional<std::string> coverage_problem(double coverage);
std::optional<std::string> digits_problem(int digits);

// The word that asks for trials until the figures are stable, in place of
// a number of trials.
inline constexpr std::string_view adaptive_trials = "auto";

// The line's request, `defaults` giving what the line leaves out, or why the
// line is refused.
std::variant<Request, std::string> request_of_line(std::string_view line, const Request& defaults);

// The request as a line, every setting written out ("digits" where it is
// not the default).
Json request_line(const Request& request);

}  // namespace korvanex::uncertainty
