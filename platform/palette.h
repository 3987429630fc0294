#pragma once
// The PC's 16 text colours on a terminal's colours. The PC numbers its
// colours 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown,
// 7 white; terminals number theirs in another order (1 red, 4 blue, ...).

namespace korvanex {

struct TerminalColor {
    int color = 0;      // the terminal's colour number
    bool bold = false;  // a bright PC colour on a terminal of only 8 colours

    friend bool operator==(TerminalColor, TerminalColor) = default;
};

// A foreground of 0..15: the bright colours 8..15 as the terminal's colours
// 8..15 where it has 16 or more, otherwise as the dark colour in bold.
TerminalColor foreground_color(int pc_color, int terminal_colors);

// A background (or the border) of 0..15: without 16 colours, the dark form.
int background_color(int pc_color, int terminal_colors);

}  // namespace korvanex
