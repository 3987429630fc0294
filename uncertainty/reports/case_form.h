#pragma once
// The worksheet page's form as data, so that the page holds no rule of its
// own: what each calculation asks for, each field read as it is typed, the
// request a filled form makes (a line of `korvanex calc --batch`), and the
// form a saved case gives back.
//
// A form, as the page sends it:
//   {"calculation": "skid-speed",
//    "inputs": {"distance": {"kind": "fixed", "unit": "m", "numbers": ["30.48"]},
//               "drag": {"kind": "range", "unit": "", "numbers": [".65", ".8"]},
//               "rear-or-side": {"kind": "choice", "value": "yes"}},
//    "trials": "1000000", "seed": "1", "coverage": "0.95", "case": "K-7", "notes": ""}
// with the rows in use only: one of a chained input's alternatives, and an
// optional input only when the page shows it. A number without a unit of
// its own takes the row's.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "uncertainty/reports/report_json.h"

namespace korvanex::uncertainty {

// Monte Carlo keeps every trial's results in the page's memory, which is
// smaller than a machine's: a run that needs more is refused.
inline constexpr std::uint64_t page_memory_bytes = std::uint64_t{1} << 30;

// Every calculation as the form offers it: its menu items, its inputs with
// their units to choose from and their meaning, the chained inputs (an input
// or the inputs it is worked out from instead), the yes/no choice, its results.
Json form_catalogue();

// The form read: {"state": "editing" | "error" | "ready",
//   "fields": {"drag": ["", "not a number"]} (per number: "" read, "missing"
//   empty, else why it is refused), "rows": {"drag": "LOW is greater than
//   HIGH"}, "settings": {"trials": "", "seed": "", "coverage": ""},
//   "warnings": {"drag": ["a drag factor of 65 is ..."]} (a row read whose
//   value the plausibility rules doubt),
//   "problem": what is wrong with the whole, or "",
// and when it is ready: "request", the batch line of the form (a text);
// "line", the same with its case reference and notes, as a case is saved;
// "uncertain"; "shown", the inputs, steps and points as shown_json gives
// them; and, when no input is uncertain, "result", the text of the object
// `korvanex calc --json` prints}.
Json checked_form(const Json& form);

// A saved case, the bytes of its file: {"form": ...} in the form above, or
// {"error": "..."} when the file is not exactly one line or `korvanex calc
// --batch` would answer its line with an error.
Json opened_case(std::string_view file);

}  // namespace korvanex::uncertainty
