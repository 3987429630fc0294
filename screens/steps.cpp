/*
 * Compares by exact equality, so an empty answer or "y" fails.
 */
#include "screens/steps.h"

namespace korvanex {

bool is_y_or_n(std::string_view answer) { return answer == "Y" || answer == "N"; }

}  // namespace korvanex
