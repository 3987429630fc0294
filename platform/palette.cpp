/*
 * Splits a PC colour into a dark form, looked up by table, and brightness: 9 gives 12 on 16
 * colours, or 4 in bold on 8.
 */
#include "platform/palette.h"

#include <array>

namespace korvanex {

namespace {

// Blue and red trade places: 1 becomes 4, and 3 (cyan) becomes 6.
constexpr std::array<int, 8> terminal_color_of_pc = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int bright = 8;

bool has_bright_colors(int terminal_colors) { return terminal_colors >= 16; }

int dark_form(int pc_color) { return terminal_color_of_pc[static_cast<std::size_t>(pc_color % bright)]; }

}  // namespace

TerminalColor foreground_color(int pc_color, int terminal_colors) {
    const bool is_bright = pc_color >= bright;
    if (is_bright && has_bright_colors(terminal_colors)) return {dark_form(pc_color) + bright, false};
    return {dark_form(pc_color), is_bright};
}

int background_color(int pc_color, int terminal_colors) {
    return foreground_color(pc_color, terminal_colors).color;
}

}  // namespace korvanex
