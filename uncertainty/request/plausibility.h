#pragma once
// Plausibility warnings: values a road accident hardly holds, or that read
// otherwise than a user may think (a drag factor of 65, a grade of 5, a
// "%" that the number reader drops). They never refuse a value; every
// front end shows the same words, read from the one table of rules here.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formulas/unit.h"
#include "uncertainty/methods/distribution.h"

namespace korvanex::uncertainty {

// The warnings for one input: its value as read, in the input's own unit
// (`unit`), tested over its whole box (a normal's mean ± 3 SD) against the
// Real of each bound, bounds included; `typed` is its text as given. A
// value that feeds no input (none) is held to the rules of its text alone.
std::vector<std::string> plausibility_warnings(std::optional<formulas::Unit> unit, const InputValue& value,
                                               std::string_view typed);

}  // namespace korvanex::uncertainty
