#pragma once
// Every formula of the program, for what looks at all of them at once: the
// check that no two operations share a fault address, and the test that
// each text reads back to its arithmetic.

#include <vector>

#include "formulas/formula.h"

namespace korvanex::formulas {

const std::vector<const Formula*>& every_formula();

}  // namespace korvanex::formulas
