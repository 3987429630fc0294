#pragma once
// Where the 25 by 80 grid stands in a terminal window: at the top left of a
// window of exactly that size, centred in a larger one (the cells around it
// show the border colour), and not at all in a smaller one, which shows a
// notice instead.

#include <string>
#include <vector>

namespace korvanex {

struct GridPlacement {
    bool fits = false;
    int top = 0;   // terminal row (from 0) of grid row 1
    int left = 0;  // terminal column (from 0) of grid column 1

    friend bool operator==(GridPlacement, GridPlacement) = default;
};

GridPlacement place_grid(int window_rows, int window_columns);

// The notice of a window that is too small, as the rows it shows: wrapped to
// the window's width, in a shorter form where the whole does not fit, and cut
// to what fits in the tiniest windows.
std::vector<std::string> too_small_notice(int window_rows, int window_columns);

}  // namespace korvanex
