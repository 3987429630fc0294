#include "platform/palette.h"

#include <gtest/gtest.h>

namespace korvanex {
namespace {

struct PaletteEntry {
    int pc;
    TerminalColor with_16_colors;
    TerminalColor with_8_colors;
};

// The PC numbers its colours otherwise than a terminal does.
constexpr PaletteEntry palette[] = {
    {0, {0, false}, {0, false}},  {1, {4, false}, {4, false}},  {2, {2, false}, {2, false}},
    {3, {6, false}, {6, false}},  {4, {1, false}, {1, false}},  {5, {5, false}, {5, false}},
    {6, {3, false}, {3, false}},  {7, {7, false}, {7, false}},  {8, {8, false}, {0, true}},
    {9, {12, false}, {4, true}},  {10, {10, false}, {2, true}}, {11, {14, false}, {6, true}},
    {12, {9, false}, {1, true}},  {13, {13, false}, {5, true}}, {14, {11, false}, {3, true}},
    {15, {15, false}, {7, true}},
};

TEST(Palette, ForegroundsOnTerminalsOf16And8Colors) {
    for (const PaletteEntry& entry : palette) {
        EXPECT_EQ(foreground_color(entry.pc, 256), entry.with_16_colors) << entry.pc;
        EXPECT_EQ(foreground_color(entry.pc, 16), entry.with_16_colors) << entry.pc;
        EXPECT_EQ(foreground_color(entry.pc, 8), entry.with_8_colors) << entry.pc;
    }
}

TEST(Palette, BackgroundsAndTheBorderHaveNoBold) {
    for (const PaletteEntry& entry : palette) {
        EXPECT_EQ(background_color(entry.pc, 16), entry.with_16_colors.color) << entry.pc;
        EXPECT_EQ(background_color(entry.pc, 8), entry.with_8_colors.color) << entry.pc;
    }
}

}  // namespace
}  // namespace korvanex
