/*
 * Works out where the grid goes in a window, or what a window too small for it says instead.
 * place_grid returns the default placement, which does not fit, if either side is short.
 * too_small_notice wraps a long text to the width and falls back to a short one when the rows
 * outnumber the window's.
 */
#include "platform/layout.h"

#include <algorithm>
#include <sstream>

#include "console/screen.h"

namespace korvanex {

namespace {

std::string size_text(int columns, int rows, const char* by) {
    return std::to_string(columns) + by + std::to_string(rows);
}

std::string long_notice(int window_rows, int window_columns) {
    return "Please make this window at least " + size_text(Screen::columns, Screen::rows, " columns by ") +
           " rows (it is " + size_text(window_columns, window_rows, " by ") + ").";
}

std::string short_notice(int window_rows, int window_columns) {
    return size_text(Screen::columns, Screen::rows, "x") + " needed (this is " +
           size_text(window_columns, window_rows, "x") + ")";
}

// Whole words to a row; a word wider than the window is broken.
std::vector<std::string> wrapped(const std::string& text, std::size_t width) {
    std::vector<std::string> rows;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        // The 1 is the blank that joins the word to the row.
        if (!rows.empty() && rows.back().size() + 1 + word.size() <= width) {
            rows.back() += " " + word;
            continue;
        }
        // At width 4, "columns" becomes "colu" and "mns". The width must not be 0, or start would
        // never move on; too_small_notice turns such windows away first.
        for (std::size_t start = 0; start < word.size(); start += width) rows.push_back(word.substr(start, width));
    }
    return rows;
}

}  // namespace

GridPlacement place_grid(int window_rows, int window_columns) {
    if (window_rows < Screen::rows || window_columns < Screen::columns) return {};
    // An odd cell left over goes below or to the right: a window of 30 rows has 5 to spare, so top
    // is 2.
    return {true, (window_rows - Screen::rows) / 2, (window_columns - Screen::columns) / 2};
}

std::vector<std::string> too_small_notice(int window_rows, int window_columns) {
    if (window_rows <= 0 || window_columns <= 0) return {};
    const auto width = static_cast<std::size_t>(window_columns);
    const auto height = static_cast<std::size_t>(window_rows);
    std::vector<std::string> rows = wrapped(long_notice(window_rows, window_columns), width);
    if (rows.size() > height) rows = wrapped(short_notice(window_rows, window_columns), width);
    rows.resize(std::min(rows.size(), height));
    return rows;
}

}  // namespace korvanex
