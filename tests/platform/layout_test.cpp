/*
 * Checks where the grid of 25 rows and 80 columns goes in a window, and which notice appears in a
 * window too small for it.
 */
#include "platform/layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvanex {
namespace {

struct Window {
    int rows;
    int columns;
    GridPlacement placement;
};

TEST(GridPlacement, TopLeftInAnExactWindowCentredInALargerNoneInASmaller) {
    // Spare space is halved and rounded down: 27 by 83 leaves 2 and 3, which gives the offsets 1
    // and 1. One side that is too short is enough for no placement, as with 24 by 80.
    const Window windows[] = {
        {25, 80, {true, 0, 0}},   {30, 100, {true, 2, 10}}, {26, 81, {true, 0, 0}},  {27, 83, {true, 1, 1}},
        {60, 200, {true, 17, 60}}, {24, 80, {}},             {25, 79, {}},            {1, 1, {}},
    };
    for (const Window& window : windows)
        EXPECT_EQ(place_grid(window.rows, window.columns), window.placement) << window.rows << "x" << window.columns;
}

using Rows = std::vector<std::string>;

struct Notice {
    int rows;
    int columns;
    Rows shown;
};

TEST(GridPlacement, TheNoticeNamesBothSizesAndIsWrappedToTheWindow) {
    // At 20 columns the full sentence takes four lines, so a window of three rows gets the short
    // form instead. If that does not fit either, it is cut to the window, down to "80x" and
    // finally to nothing.
    const Notice notices[] = {
        {20, 100, {"Please make this window at least 80 columns by 25 rows (it is 100 by 20)."}},
        {10, 40, {"Please make this window at least 80", "columns by 25 rows (it is 40 by 10)."}},
        {5, 20, {"Please make this", "window at least 80", "columns by 25 rows", "(it is 20 by 5)."}},
        {3, 20, {"80x25 needed (this", "is 20x3)"}},
        {2, 6, {"80x25", "needed"}},
        {1, 3, {"80x"}},
        {0, 0, {}},
    };
    for (const Notice& notice : notices)
        EXPECT_EQ(too_small_notice(notice.rows, notice.columns), notice.shown) << notice.rows << "x" << notice.columns;
}

}  // namespace
}  // namespace korvanex
