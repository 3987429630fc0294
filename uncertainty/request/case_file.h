#pragma once
// A case as JSON, as `korvanex case` reads it from a file and `korvanex calc
// --batch` from a line that has "steps":
//   {"case": "CR 2027-001", "notes": "...",
//    "measurements": {"f": {"value": "uniform(0.65,0.80)", "source": "friction table"}},
//    "correlations": [{"between": ["d1", "d2"], "r": 0.5}],
//    "steps": [{"name": "first", "calculation": "skid-speed", "inputs": {"distance": "@d1", "drag": "@f"}}],
//    "trials": 1000000, "seed": 1, "coverage": 0.95}
// Every key is the reader's: one it does not know is refused, so that a
// misspelt "correlations" is not left out without a word.

#include <optional>
#include <variant>

#include "uncertainty/request/case.h"
#include "uncertainty/request/json_text.h"

namespace korvanex::uncertainty {

// Whether a JSON object is a case rather than a single calculation.
bool is_case_json(const Json& json);

// The case of the object, `defaults` giving the settings it leaves out.
std::variant<Request, Refusal> case_request_of(const Json& json, const RunSettings& defaults);

// The settings an object gives ("trials", "digits", "seed", "coverage") over
// those of `request`, by the rules every front end shares: a case file's and
// a batch line's alike.
std::optional<Refusal> read_settings(const Json& json, Request& request);

// The object of the request, read back by case_request_of as the same
// request: every setting written out, a source only where there is one.
Json case_file_json(const Request& request);

}  // namespace korvanex::uncertainty
