#include "platform/layout.h"

#include <gtest/gtest.h>

namespace korvanex {
namespace {

struct Window {
    int rows;
    int columns;
    GridPlacement placement;
};

TEST(GridPlacement, TopLeftInAnExactWindowCentredInALargerNoneInASmaller) {
    const Window windows[] = {
        {25, 80, {true, 0, 0}},   {30, 100, {true, 2, 10}}, {26, 81, {true, 0, 0}},  {27, 83, {true, 1, 1}},
        {60, 200, {true, 17, 60}}, {24, 80, {}},             {25, 79, {}},            {1, 1, {}},
    };
    for (const Window& window : windows)
        EXPECT_EQ(place_grid(window.rows, window.columns), window.placement) << window.rows << "x" << window.columns;
}

TEST(GridPlacement, TheNoticeNamesBothSizesAndFitsTheWindow) {
    EXPECT_EQ(too_small_notice(20, 100), "Please make this window at least 80 columns by 25 rows (it is 100 by 20).");
    EXPECT_EQ(too_small_notice(20, 30), "Please make this window at lea");
    EXPECT_EQ(too_small_notice(20, 0), "");
}

}  // namespace
}  // namespace korvanex
