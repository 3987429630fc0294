// A terminal's colour n shows red, green and blue by its bits 1, 2 and 4, and
// its bright form as n + 8 or in bold. Each PC colour must come out in the
// hue and brightness the PC itself shows it in.
#include "platform/palette.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "console/colors.h"

namespace korvanex {
namespace {

struct Hue {
    bool red = false;
    bool green = false;
    bool blue = false;
    bool bright = false;

    friend bool operator==(Hue, Hue) = default;
};

std::ostream& operator<<(std::ostream& out, Hue hue) {
    return out << (hue.bright ? "bright " : "") << (hue.red ? "R" : "") << (hue.green ? "G" : "")
               << (hue.blue ? "B" : "");
}

// From the PC's own RGB: its bright colours have only the channel values
// 0x55 and 0xFF; a dark colour's channel is on when not 0.
Hue hue_on_the_pc(int pc_color) {
    const std::uint32_t rgb = pc_color_rgb.at(static_cast<std::size_t>(pc_color));
    const std::uint32_t channels[] = {rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF};
    bool bright = true;
    for (const std::uint32_t channel : channels) bright = bright && (channel == 0x55 || channel == 0xFF);
    const auto on = [bright](std::uint32_t channel) { return bright ? channel == 0xFF : channel != 0; };
    return {on(channels[0]), on(channels[1]), on(channels[2]), bright};
}

Hue hue_on_the_terminal(TerminalColor color) {
    return {(color.color & 1) != 0, (color.color & 2) != 0, (color.color & 4) != 0, color.color >= 8 || color.bold};
}

Hue dark_form(Hue hue) {
    hue.bright = false;
    return hue;
}

TEST(Palette, ForegroundsShowThePcHueAndBrightnessOnTerminalsOf8To256Colors) {
    for (int pc = 0; pc < 16; ++pc) {
        for (const int terminal_colors : {8, 16, 256}) {
            EXPECT_EQ(hue_on_the_terminal(foreground_color(pc, terminal_colors)), hue_on_the_pc(pc))
                << "PC colour " << pc << " with " << terminal_colors << " colours";
        }
    }
}

TEST(Palette, BackgroundsShowThePcHueAndWithoutBrightColorsTheDarkForm) {
    for (int pc = 0; pc < 16; ++pc) {
        EXPECT_EQ(hue_on_the_terminal({background_color(pc, 16), false}), hue_on_the_pc(pc)) << pc;
        EXPECT_EQ(hue_on_the_terminal({background_color(pc, 8), false}), dark_form(hue_on_the_pc(pc))) << pc;
    }
}

}  // namespace
}  // namespace korvanex
