#pragma once
// The colours of the program by what they are for, each one of the sixteen
// colours of the PC text palette, and how the PC shows those sixteen. Front
// ends map the PC colours to their own; nothing else names a colour number.

#include <array>
#include <cstdint>

namespace korvanex {

// The PC text palette, by colour number: 0..7 and their bright forms 8..15.
enum class PcColor : std::uint8_t {
    black, blue, green, cyan, red, magenta, brown, white,
    gray, bright_blue, bright_green, bright_cyan, bright_red, bright_magenta, yellow, bright_white,
};

constexpr int color_number(PcColor color) { return static_cast<int>(color); }

// One set_color: the character (and fill) colours and the border.
struct ColorSetting {
    PcColor foreground;
    PcColor background;
    PcColor border;
};

namespace colors {

// The console before the program's first set_color.
inline constexpr PcColor start_up_text = PcColor::white;
inline constexpr PcColor start_up_background = PcColor::black;

// Every screen of the run: white on blue in a blue border.
inline constexpr ColorSetting screen = {PcColor::white, PcColor::blue, PcColor::blue};
// The warning words of the crush-damage tables, on the screen's blue.
inline constexpr ColorSetting warning = {PcColor::red, PcColor::blue, PcColor::blue};

}  // namespace colors

// How the PC's screen shows each colour, as 0xRRGGBB.
inline constexpr std::array<std::uint32_t, 16> pc_color_rgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

}  // namespace korvanex
