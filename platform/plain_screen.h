#pragma once
// The last screen written onto the terminal's normal screen once the full
// screen display has ended: the 25 rows as text in their colours, and the
// cursor left where the grid's cursor stood, so that what the program showed
// last stays readable after it has ended (the shell's prompt follows there,
// as the program's own next output would have).

#include <functional>
#include <string>

#include "console/screen.h"
#include "platform/palette.h"

namespace korvanex {

// The terminal's own codes for what the text needs; empty where it has none.
struct PlainScreenCodes {
    std::function<std::string(TerminalColor foreground, int background, bool blink)> colors;
    std::string reset;  // the terminal's own colours and no attributes again
    std::function<std::string(int rows)> cursor_up;
};

struct PlainScreenTerminal {
    int columns = Screen::columns;  // rows are cut to this width
    bool utf8 = true;
    int colors = 16;
};

std::string plain_screen_text(const Screen& screen, const PlainScreenTerminal& terminal,
                              const PlainScreenCodes& codes);

}  // namespace korvanex
