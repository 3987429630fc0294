#pragma once
// The worksheet page's form as data, so that the page holds no rule of its
// own: what each calculation asks for, each field read as it is typed, the
// request a filled form makes, and the form a saved case gives back.
//
// A form, as the page sends it:
//   {"measurements": [{"name": "f", "kind": "uniform", "unit": "", "numbers": [".65", ".8"],
//                      "source": "friction table"}],
//    "correlations": [{"between": ["d1", "d2"], "r": "0.5"}],
//    "steps": [{"name": "first", "calculation": "skid-speed",
//               "inputs": {"distance": {"kind": "fixed", "unit": "m", "numbers": ["30.48"]},
//                          "drag": {"kind": "from", "from": "@f"},
//                          "rear-or-side": {"kind": "choice", "value": "yes"}}}],
//    "trials": "1000000" (or "auto"), "digits": "2", "seed": "1", "coverage": "0.95",
//    "case": "K-7", "notes": ""}
// with the rows in use only: one of a chained input's alternatives, and an
// optional input only when the page shows it. A number without a unit of
// its own takes the row's. A form of one step and no measurement is a
// single calculation, answered and saved as `korvanex calc` takes one (its
// step's name is not read); any other is a case, as `korvanex case` takes it.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "uncertainty/reports/report_json.h"

namespace korvanex::uncertainty {

// Monte Carlo keeps every trial's results in the page's memory, which is
// smaller than a machine's: a run that needs more is refused.
inline constexpr std::uint64_t page_memory_bytes = std::uint64_t{1} << 30;
inline constexpr MemoryLimit page_memory{page_memory_bytes, "the page", "'trials'"};

// Every calculation as the form offers it: its menu items, its inputs with
// their units to choose from and their meaning, the chained inputs (an input
// or the inputs it is worked out from instead), the yes/no choice, its
// results; and the units a measurement may be written in.
Json form_catalogue();

// The form read: {"state": "editing" | "error" | "ready",
//   "measurements": [{"name", "numbers": [...], "row", "warnings": [...]}],
//   "correlations": [{"between", "r"}], "steps": [{"name", "fields":
//   {"drag": ["", "not a number"]}, "rows": {"drag": "LOW is greater than
//   HIGH"}, "warnings": {"drag": ["a drag factor of 65 is ..."]},
//   "problem"}], each verdict "" where read, "missing" where empty, else why
//   it is refused, in the order of the form, each warning what the
//   plausibility rules doubt of a value read (a measurement's once the
//   whole case is read, with one that no step uses); "matrix": null until
//   the correlations are checked, then "" or why their matrix cannot be;
//   "settings": {"trials", "digits", "seed", "coverage"}, "problem": what is
//   wrong with no field of its own, or "".
// The parts whole and read are checked by the case's own check as they
// come, each refusal placed at its field: the measurements and
// correlations, and the steps up to the first that is not whole. When the
// form is ready: "given" ("calculation" or "case"); "request", the text the
// workers take (a batch line, or a case's file without its reference and
// notes); "line", the same with its case reference and notes, as it is
// saved; "uncertain"; "adaptive" (trials until the figures are stable);
// "shown", each step's inputs, formulas and points as shown_json gives
// them; "measurements_shown", each measurement's "name", "text" (in words),
// "source" and "used_by" (the steps that take it); and, when no value is
// uncertain, "result", the text of the object `korvanex calc --json` or
// `korvanex case --json` prints for the request.
Json checked_form(const Json& form);

// A saved case, the bytes of its file (a case's, or a batch line of one
// calculation): {"form": ...} in the form above, whose check then places
// what is refused as if it had been typed, or {"error": "..."}, the
// command's own, where the form cannot hold the file: no JSON, no object,
// a key given twice or unknown, a reference to nothing, a value of no
// value's shape; a calculation's line must be one line.
Json opened_case(std::string_view file);

}  // namespace korvanex::uncertainty
