#pragma once
// A request as one line of JSON: what `korvanex calc --batch` reads, and
// what the worksheet page saves as a case and opens again, so that both
// take and refuse the same lines.
//   {"calculation": "skid-speed", "inputs": {"distance": "100", "drag": ".7..0.8"},
//    "trials": 100000, "seed": 7, "coverage": 0.95, "case": "K-7", "notes": "..."}
// Input values are texts, as on the command line; "trials" (a number, or
// "auto"), "digits", "seed" and "coverage" may be left out, and are read as
// the command line reads them (uncertainty/settings.h); other keys ("case",
// "notes") are the reader's.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "uncertainty/request/analysis.h"
#include "uncertainty/request/json_text.h"

namespace korvanex::uncertainty {

// The line's request, `defaults` giving the settings the line leaves out, or
// why the line is refused: one line naming the key, what was typed quoted
// as a message quotes it; a key given twice, at any depth, is refused too.
// A line with "steps" is a case (uncertainty/case_file.h), refused as
// `korvanex case` words it, with the place.
std::variant<Request, std::string> request_of_line(std::string_view line, const RunSettings& defaults);

// A single calculation's request as a line, every setting written out
// ("digits" where it is not the default).
Json request_line(const Request& request);

}  // namespace korvanex::uncertainty
