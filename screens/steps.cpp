#include "screens/steps.h"

namespace korvanex {

void blank_lines(Console& console, int count) {
    for (int line = 0; line < count; ++line) console.blank_line();
}

bool is_y_or_n(std::string_view answer) { return answer == "Y" || answer == "N"; }

}  // namespace korvanex
