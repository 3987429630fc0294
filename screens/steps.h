#pragma once
// The test of a Y/N answer, which the skid-speed and yaw-speed screens share.

#include <string_view>

namespace korvanex {

// Exactly "Y" or "N": the case and the length count.
bool is_y_or_n(std::string_view answer);

}  // namespace korvanex
