#include "platform/layout.h"

#include <algorithm>

#include "console/screen.h"

namespace korvanex {

GridPlacement place_grid(int window_rows, int window_columns) {
    if (window_rows < Screen::rows || window_columns < Screen::columns) return {};
    return {true, (window_rows - Screen::rows) / 2, (window_columns - Screen::columns) / 2};
}

std::string too_small_notice(int window_rows, int window_columns) {
    std::string notice = "Please make this window at least " + std::to_string(Screen::columns) +
                         " columns by " + std::to_string(Screen::rows) + " rows (it is " +
                         std::to_string(window_columns) + " by " + std::to_string(window_rows) + ").";
    notice.resize(std::min<std::size_t>(notice.size(), static_cast<std::size_t>(std::max(window_columns, 0))));
    return notice;
}

}  // namespace korvanex
