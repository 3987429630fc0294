#include "platform/terminal.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <string>
#include <vector>

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "console/colors.h"
#include "console/pc_glyphs.h"
#include "console/screen.h"
#include "numbers/checked.h"
#include "platform/keyboard.h"
#include "platform/layout.h"
#include "platform/palette.h"
#include "platform/plain_screen.h"
#include "platform/terminal_signals.h"
#include "platform/terminal_type.h"

// Last, and without its function-like macros (border, erase, ...): its names
// must not meet the program's.
#define NCURSES_NOMACROS
#include <curses.h>

namespace korvanex {

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for the rest of a key's sequence to arrive, short enough that a
// lone Esc acts at once.
constexpr int escape_delay_ms = 25;
constexpr char32_t escape = 27;

// DECSCUSR cursor styles, for terminals whose description has Ss.
constexpr int default_cursor_style = 0;
constexpr int block_cursor_style = 2;
constexpr int underline_cursor_style = 4;

constexpr int palette_size = 16;
constexpr short unallocated_pair = -1;
// The colours of nearly every cell for the whole run.
constexpr int usual_foreground = color_number(colors::screen.foreground);
constexpr int usual_background = color_number(colors::screen.background);

const char* string_capability(const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1) || *value == '\0') return nullptr;
    return value;
}

std::string parameterised(const char* capability, int parameter) {
    if (capability == nullptr) return {};
    const char* text = tiparm(capability, parameter);
    return text == nullptr ? std::string() : std::string(text);
}

std::string plain(const char* capability) { return capability == nullptr ? std::string() : capability; }

bool locale_is_utf8() {
    const std::string codeset = nl_langinfo(CODESET);
    return codeset == "UTF-8" || codeset == "utf8";
}

void write_all(int descriptor, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // the terminal is gone: nothing left to show it on
        done += static_cast<std::size_t>(written);
    }
}

// A half block is not among the styles a terminal offers; the block stands for it.
int cursor_style_for(CursorShape shape) {
    return shape == CursorShape::half_block ? block_cursor_style : underline_cursor_style;
}

}  // namespace

class CursesTerminal {
public:
    CursesTerminal();
    ~CursesTerminal() { restore(); }
    CursesTerminal(const CursesTerminal&) = delete;
    CursesTerminal& operator=(const CursesTerminal&) = delete;

    void present(const Screen& screen);
    std::optional<Key> wait_for_key();
    bool take_break() { return signals_.take_break(); }
    void sleep(std::chrono::microseconds duration);
    void bell() { ::beep(); }

    // Gives the terminal back; the last screen stays on it. Safe to repeat.
    void restore() noexcept;

private:
    enum class Wait { input, events_only };

    void set_modes();
    void find_terminal_keys();
    void draw();
    void draw_notice();
    void draw_grid(GridPlacement placement, bool everything);
    void draw_cell(GridPlacement placement, int row, int column);
    void paint_surround();
    void place_cursor(GridPlacement placement);
    void set_cursor_style(int style);
    void use_usual_colors_as_default();
    short color_pair(int foreground, int background);
    bool window_fits() const { return place_grid(LINES, COLS).fits; }

    // Handles the signals that came; true if the break key was among them.
    bool take_signal_events();
    void resize();
    [[noreturn]] void end_by_signal(int signal);
    void wait_until_readable(Wait what, const timespec* timeout);
    static bool input_within(std::chrono::milliseconds limit);
    std::optional<int> read_byte_or_key();
    char32_t read_utf8(int lead);
    std::optional<KeyInput> read_input();
    Key read_escape_sequence();

    std::string plain_screen() const;

    SignalEvents signals_;
    SCREEN* curses_ = nullptr;
    bool restored_ = false;
    bool utf8_ = false;
    int colors_ = 0;
    bool alternate_screen_ = false;
    const char* cursor_style_ = nullptr;
    int current_cursor_style_ = default_cursor_style;
    std::vector<KeyBinding> terminal_keys_;
    std::deque<int> read_again_;  // inputs taken out of curses to be read once more
    std::array<std::array<short, palette_size>, palette_size> pairs_{};
    short next_pair_ = 1;

    bool have_screen_ = false;
    Screen last_;          // the last presented grid, drawn again after a resize
    Screen drawn_;         // what the terminal shows of it now
    bool drawn_valid_ = false;
    GridPlacement drawn_placement_;
};

namespace {

CursesTerminal* active_terminal = nullptr;

// A fault that ends the program without unwinding still gives the terminal back.
[[noreturn]] void restore_and_abort() {
    if (active_terminal != nullptr) active_terminal->restore();
    std::abort();
}

void require_terminal(int descriptor, const char* name) {
    if (isatty(descriptor) == 0) throw TerminalUnavailable(std::string(name) + " is not a terminal");
}

}  // namespace

CursesTerminal::CursesTerminal() {
    require_terminal(STDIN_FILENO, "standard input");
    require_terminal(STDOUT_FILENO, "standard output");
    if (const auto problem = terminal_type_problem(STDOUT_FILENO)) throw TerminalUnavailable(*problem);
    curses_ = newterm(nullptr, stdout, stdin);
    if (curses_ == nullptr) throw TerminalUnavailable("the terminal cannot be set up");
    utf8_ = locale_is_utf8();
    alternate_screen_ = string_capability("smcup") != nullptr;
    cursor_style_ = string_capability("Ss");
    set_modes();
    find_terminal_keys();
    active_terminal = this;
    std::set_terminate(restore_and_abort);
}

void CursesTerminal::set_modes() {
    raw();  // Ctrl-C, Ctrl-S, Ctrl-Q and Ctrl-Z come as characters, like the PC's keyboard gives them
    noecho();
    nonl();  // Enter stays 13 and Ctrl+J 10
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    nodelay(stdscr, TRUE);  // the waits block in poll, next to the signal events
    set_escdelay(escape_delay_ms);
    idlok(stdscr, TRUE);  // lets curses scroll the terminal when the text area scrolls
    scrollok(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    curs_set(0);
    if (has_colors()) {
        start_color();
        colors_ = COLORS;
        use_usual_colors_as_default();
    }
}

void CursesTerminal::find_terminal_keys() {
    for (const NamedKey& named : ctrl_keys) {
        const char* sequence = string_capability(named.terminfo_name);
        const int code = sequence == nullptr ? 0 : key_defined(sequence);
        if (code > 0) terminal_keys_.push_back({code, named.key});
    }
}

void CursesTerminal::restore() noexcept {
    if (restored_ || curses_ == nullptr) return;
    restored_ = true;
    active_terminal = nullptr;
    // Leaving the alternate screen takes the grid away; it is written again on
    // the normal screen, whose cursor may still be hidden from before the switch.
    const std::string final_screen = have_screen_ && alternate_screen_ ? plain_screen() : std::string();
    const std::string cursor_shown = plain(string_capability("cnorm"));
    set_cursor_style(default_cursor_style);
    curs_set(1);
    endwin();
    std::fflush(stdout);
    write_all(STDOUT_FILENO, final_screen + cursor_shown);
    delscreen(curses_);
    curses_ = nullptr;
}

std::string CursesTerminal::plain_screen() const {
    const char* foreground = string_capability("setaf");
    const char* background = string_capability("setab");
    const char* bold = string_capability("bold");
    const char* blink = string_capability("blink");
    const char* up = string_capability("cuu");
    const char* up_one = string_capability("cuu1");
    PlainScreenCodes codes;
    codes.colors = [=, this](TerminalColor fg, int bg, bool blinking) {
        std::string text;
        if (colors_ > 0) text += parameterised(foreground, fg.color) + parameterised(background, bg);
        if (fg.bold) text += plain(bold);
        if (blinking) text += plain(blink);
        return text;
    };
    codes.reset = plain(string_capability("sgr0")) + plain(string_capability("op"));
    codes.cursor_up = [=](int rows) {
        if (up != nullptr) return parameterised(up, rows);
        std::string text;
        for (int i = 0; i < rows; ++i) text += plain(up_one);
        return text;
    };
    return plain_screen_text(last_, {COLS, utf8_, colors_}, codes);
}

void CursesTerminal::present(const Screen& screen) {
    last_ = screen;
    have_screen_ = true;
    draw();
}

void CursesTerminal::draw() {
    if (!have_screen_) return;
    const GridPlacement placement = place_grid(LINES, COLS);
    if (!placement.fits) {
        draw_notice();
        return;
    }
    const bool everything = !drawn_valid_ || placement != drawn_placement_ || last_.border() != drawn_.border();
    if (everything) paint_surround();
    draw_grid(placement, everything);
    place_cursor(placement);
    drawn_ = last_;
    drawn_valid_ = true;
    drawn_placement_ = placement;
    doupdate();
    if (last_.cursor_visible()) set_cursor_style(cursor_style_for(last_.cursor_shape()));
}

void CursesTerminal::draw_notice() {
    wbkgdset(stdscr, ' ');
    werase(stdscr);
    mvwaddstr(stdscr, 0, 0, too_small_notice(LINES, COLS).c_str());
    curs_set(0);
    wnoutrefresh(stdscr);
    doupdate();
    drawn_valid_ = false;
}

void CursesTerminal::paint_surround() {
    const int border = background_color(last_.border(), colors_);
    wbkgdset(stdscr, ' ' | (colors_ > 0 ? checked_cast<chtype>(COLOR_PAIR(color_pair(border, border))) : 0));
    werase(stdscr);
    wbkgdset(stdscr, ' ');
}

void CursesTerminal::draw_grid(GridPlacement placement, bool everything) {
    for (int row = 1; row <= Screen::rows; ++row)
        for (int column = 1; column <= Screen::columns; ++column)
            if (everything || last_.cell(row, column) != drawn_.cell(row, column))
                draw_cell(placement, row, column);
}

void CursesTerminal::draw_cell(GridPlacement placement, int row, int column) {
    const Cell& cell = last_.cell(row, column);
    const TerminalColor foreground = foreground_color(cell.colors.foreground, colors_);
    attr_t attributes = A_NORMAL;
    if (foreground.bold) attributes |= A_BOLD;
    if (cell.colors.blink) attributes |= A_BLINK;
    const short pair =
        colors_ > 0 ? color_pair(foreground.color, background_color(cell.colors.background, colors_)) : 0;
    const std::array<wchar_t, 2> text = {static_cast<wchar_t>(cell_glyph(cell.character, utf8_)), L'\0'};
    cchar_t character;
    setcchar(&character, text.data(), attributes, pair, nullptr);
    // The last cell of a window of exactly 80 by 25 gives an error for the
    // cursor that cannot move on, but the cell is written.
    mvwadd_wch(stdscr, placement.top + row - 1, placement.left + column - 1, &character);
}

void CursesTerminal::place_cursor(GridPlacement placement) {
    const Position cursor = last_.cursor();
    wmove(stdscr, placement.top + cursor.row - 1, placement.left + cursor.column - 1);
    wnoutrefresh(stdscr);
    curs_set(last_.cursor_visible() ? 1 : 0);
}

void CursesTerminal::set_cursor_style(int style) {
    // Only a terminal that describes the cursor style gets it. Written past
    // curses, which has flushed its own output by now.
    if (cursor_style_ == nullptr || style == current_cursor_style_) return;
    write_all(STDOUT_FILENO, parameterised(cursor_style_, style));
    current_cursor_style_ = style;
}

// Curses goes back to pair 0 after every update; with the grid's usual
// colours in pair 0, a typed key costs its character and no colour codes.
void CursesTerminal::use_usual_colors_as_default() {
    for (auto& by_background : pairs_) by_background.fill(unallocated_pair);
    const int foreground = foreground_color(usual_foreground, colors_).color;
    const int background = background_color(usual_background, colors_);
    if (assume_default_colors(foreground, background) == OK) pairs_[to_index(foreground)][to_index(background)] = 0;
}

short CursesTerminal::color_pair(int foreground, int background) {
    short& pair = pairs_[to_index(foreground % palette_size)][to_index(background % palette_size)];
    if (pair == unallocated_pair && next_pair_ < COLOR_PAIRS) {
        init_pair(next_pair_, static_cast<short>(foreground), static_cast<short>(background));
        pair = next_pair_++;
    }
    return pair == unallocated_pair ? 0 : pair;
}

bool CursesTerminal::take_signal_events() {
    const SignalEventsPending pending = signals_.take();
    if (pending.terminating_signal != 0) end_by_signal(pending.terminating_signal);
    if (pending.resized) resize();
    return pending.break_key;
}

void CursesTerminal::resize() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return;
    resizeterm(size.ws_row, size.ws_col);
    drawn_valid_ = false;
    draw();
}

void CursesTerminal::end_by_signal(int signal) {
    restore();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    std::_Exit(128 + signal);
}

void CursesTerminal::wait_until_readable(Wait what, const timespec* timeout) {
    std::array<pollfd, 2> waits = {{{signals_.descriptor(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}}};
    const nfds_t count = what == Wait::input ? 2 : 1;
    if (ppoll(waits.data(), count, timeout, nullptr) <= 0) return;
    if (count == 2 && (waits[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) end_by_signal(SIGHUP);
}

bool CursesTerminal::input_within(std::chrono::milliseconds limit) {
    pollfd keyboard = {STDIN_FILENO, POLLIN, 0};
    return poll(&keyboard, 1, static_cast<int>(limit.count())) > 0 && (keyboard.revents & POLLIN) != 0;
}

std::optional<int> CursesTerminal::read_byte_or_key() {
    if (!read_again_.empty()) {
        const int input = read_again_.front();
        read_again_.pop_front();
        return input;
    }
    const int input = wgetch(stdscr);
    if (input == ERR) return std::nullopt;
    return input;
}

// In a UTF-8 locale the bytes of a character come together; a byte that ends
// a character early, or a key, is read again for itself.
char32_t CursesTerminal::read_utf8(int lead) {
    std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(lead)};
    for (;;) {
        if (const auto decoded = decode_utf8(bytes)) {
            read_again_.insert(read_again_.begin(), bytes.begin() + static_cast<long>(decoded->length), bytes.end());
            return decoded->character;
        }
        auto next = read_byte_or_key();
        if (!next && input_within(std::chrono::milliseconds(escape_delay_ms))) next = read_byte_or_key();
        if (!next || *next >= KEY_MIN) {
            if (next) read_again_.push_front(*next);
            read_again_.insert(read_again_.begin(), bytes.begin() + 1, bytes.end());
            return replacement_character;
        }
        bytes.push_back(static_cast<std::uint8_t>(*next));
    }
}

std::optional<KeyInput> CursesTerminal::read_input() {
    const auto input = read_byte_or_key();
    if (!input) return std::nullopt;
    if (*input >= KEY_MIN) return KeyInput::code(*input);
    // Without UTF-8 a byte is taken as the Latin-1 character of that number.
    if (!utf8_ || *input < 0x80) return KeyInput::character(static_cast<char32_t>(*input));
    return KeyInput::character(read_utf8(*input));
}

Key CursesTerminal::read_escape_sequence() {
    // What follows an Esc at once belongs to it: a key curses does not know.
    std::vector<KeyInput> sequence;
    while (!escape_sequence_complete(sequence)) {
        const auto next = read_input();
        if (!next) break;
        sequence.push_back(*next);
    }
    return sequence.empty() ? Key::character(escape) : Key::of(ExtendedKey::other);
}

std::optional<Key> CursesTerminal::wait_for_key() {
    for (;;) {
        if (take_signal_events()) return std::nullopt;
        if (!window_fits()) {
            // Keys wait typed ahead until the grid can be seen again.
            wait_until_readable(Wait::events_only, nullptr);
            continue;
        }
        if (const auto input = read_input()) {
            if (!input->key_code && input->value == escape) return read_escape_sequence();
            if (const auto key = map_key(*input, terminal_keys_)) return key;
            continue;
        }
        wait_until_readable(Wait::input, nullptr);
    }
}

void CursesTerminal::sleep(std::chrono::microseconds duration) {
    // Only the signal events are watched: keys typed meanwhile stay typed ahead,
    // and the break key has set its flag already. The pause stands still while
    // the window is too small to show the grid.
    auto remaining = duration;
    while (remaining.count() > 0) {
        take_signal_events();
        if (!window_fits()) {
            wait_until_readable(Wait::events_only, nullptr);
            continue;
        }
        const auto started = Clock::now();
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(remaining);
        const timespec timeout = {static_cast<time_t>(seconds.count()),
                                  static_cast<long>(std::chrono::nanoseconds(remaining - seconds).count())};
        wait_until_readable(Wait::events_only, &timeout);
        remaining -= std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started);
    }
}

TerminalDevice::TerminalDevice() : terminal_(std::make_unique<CursesTerminal>()) {}

TerminalDevice::~TerminalDevice() = default;

void TerminalDevice::present(const Screen& screen) { terminal_->present(screen); }

std::optional<Key> TerminalDevice::wait_for_key() { return terminal_->wait_for_key(); }

void TerminalDevice::sleep(std::chrono::microseconds duration) { terminal_->sleep(duration); }

bool TerminalDevice::take_break() { return terminal_->take_break(); }

// The PC's beep is two tones; a terminal has only its bell.
void TerminalDevice::beep() { terminal_->bell(); }

}  // namespace korvanex
