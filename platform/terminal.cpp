#include "platform/terminal.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "console/colors.h"
#include "console/ended_by_signal.h"
#include "console/safe_text.h"
#include "console/utf8.h"
#include "console/screen.h"
#include "platform/crash_restore.h"
#include "platform/keyboard.h"
#include "platform/layout.h"
#include "platform/palette.h"
#include "console/pc_glyphs.h"
#include "platform/plain_screen.h"
#include "platform/terminal_signals.h"
#include "platform/terminal_type.h"
#include "platform/type_ahead.h"

// Last, and without its function-like macros (border, erase, ...): its names
// must not meet the program's.
#define NCURSES_NOMACROS
#include <curses.h>

namespace korvanex {

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for the rest of a key's sequence to arrive, short enough that a
// lone Esc acts at once and that an Esc typed by hand is never joined to the
// next key.
constexpr std::chrono::milliseconds escape_delay{25};

// How often the record file's lock, or the rest of an entry that a device
// would not take, is tried again.
constexpr std::chrono::milliseconds record_retry{50};
// How long a wait of the record goes unexplained: a usual entry waits far less.
constexpr std::chrono::seconds record_wait_notice_after{10};

// DECSCUSR cursor styles, for terminals whose description has Ss.
constexpr int unknown_cursor_style = -1;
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

timespec timespec_of(Clock::duration duration) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(duration - seconds);
    return {static_cast<time_t>(seconds.count()), static_cast<long>(nanoseconds.count())};
}

// The first `columns` characters of a UTF-8 text, blanks filling the rest.
std::string fitted(std::string_view text, std::size_t columns) {
    std::string fitted_text;
    std::size_t count = 0;
    while (!text.empty() && count < columns) {
        const std::size_t length = std::max<std::size_t>(decode_utf8(text).length, 1);
        fitted_text.append(text.substr(0, length));
        text.remove_prefix(std::min(length, text.size()));
        ++count;
    }
    return fitted_text.append(columns - count, ' ');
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
    // One turn of the loop while the program waits for a key: the key, or
    // the wait's end without one (a break), or nothing yet.
    std::optional<std::optional<Key>> key_turn();
    // One turn while it pauses: true once the pause is over.
    bool pause_turn(Clock::duration& remaining);
    bool take_break();
    void bell() { ::beep(); }
    bool wait_for_lock(std::string_view path, Clock::duration waited);
    void lock_wait_ended() noexcept;
    bool wait_for_write(std::string_view path, Clock::duration waited);

    // Gives the terminal back; the last screen stays on it. Safe to repeat.
    void restore() noexcept;

private:
    void set_modes();
    TypeAhead::Settings keyboard_settings() const;
    void draw();
    void draw_notice();
    void draw_grid(GridPlacement placement, bool everything);
    void draw_cell(GridPlacement placement, int row, int column);
    void paint_surround();
    void place_cursor(GridPlacement placement);
    void set_cursor_style(int style);
    void use_usual_colors_as_default();
    short color_pair(int foreground, int background);
    short& pair_of(int foreground, int background);  // the slot of a colour pair, allocated or not
    bool window_fits() const { return place_grid(LINES, COLS).fits; }

    // Handles the signals that came; true if the break key was among them.
    bool take_signal_events();
    void resize();
    bool read_window_size();  // false where the terminal does not tell it
    // Job control: the terminal given back while the program stops, and
    // taken again in full when it goes on, whatever was done to it meanwhile.
    void stop();
    void take_back();
    [[noreturn]] void end_by_signal(int signal);
    // One wait of the record's, with `notice` on the bottom row once it has
    // gone on for a while.
    bool wait_for_record(Clock::duration waited, const std::string& notice);
    void draw_record_wait_notice();
    void draw_bottom_row();
    // Waits for input or a signal event, at most `timeout` (null: no limit).
    void wait_until_readable(const timespec* timeout);
    // Moves every byte the terminal has sent into the type-ahead.
    void take_waiting_input();

    std::string plain_screen() const;

    void arm_crash_restore();

    SignalEvents signals_;
    termios shell_modes_{};
    CrashRestore crash_restore_;
    SCREEN* curses_ = nullptr;
    bool restored_ = false;
    bool utf8_ = false;
    int colors_ = 0;
    bool alternate_screen_ = false;
    const char* cursor_style_ = nullptr;
    int current_cursor_style_ = default_cursor_style;
    std::optional<TypeAhead> type_ahead_;
    std::array<std::array<short, palette_size>, palette_size> pairs_{};
    short next_pair_ = 1;

    std::optional<std::string> record_wait_notice_;  // while the record's wait is shown, its text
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
    tcgetattr(STDOUT_FILENO, &shell_modes_);
    curses_ = newterm(nullptr, stdout, stdin);
    if (curses_ == nullptr) throw TerminalUnavailable("the terminal cannot be set up");
    utf8_ = locale_is_utf8();
    alternate_screen_ = string_capability("smcup") != nullptr;
    cursor_style_ = string_capability("Ss");
    set_modes();
    type_ahead_.emplace(keyboard_settings());
    arm_crash_restore();
    active_terminal = this;
    std::set_terminate(restore_and_abort);
}

void CursesTerminal::set_modes() {
    raw();  // Ctrl-C, Ctrl-S, Ctrl-Q and Ctrl-Z come as characters, like the PC's keyboard gives them
    noecho();
    nonl();  // Enter stays 13 and Ctrl+J 10
    // The keys are read and told apart here, not by curses; keypad mode still
    // makes the terminal send the sequences its description names.
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    typeahead(-1);  // typed-ahead keys never hold up the drawing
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

TypeAhead::Settings CursesTerminal::keyboard_settings() const {
    return {key_sequences([](const char* name) { return string_capability(name); }), escape_delay};
}

// What a crash can still undo without curses: keypad mode, the alternate
// screen, the cursor's visibility and style, and the terminal modes.
void CursesTerminal::arm_crash_restore() {
    const std::string cursor_style = cursor_style_ == nullptr ? std::string()
                                                              : parameterised(cursor_style_, default_cursor_style);
    const std::string sequences = plain(string_capability("rmkx")) + plain(string_capability("sgr0")) +
                                  plain(string_capability("rmcup")) + plain(string_capability("cnorm")) +
                                  cursor_style;
    crash_restore_.arm(STDOUT_FILENO, sequences, shell_modes_);
}

void CursesTerminal::restore() noexcept {
    if (restored_ || curses_ == nullptr) return;
    restored_ = true;
    crash_restore_.disarm();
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
    if (record_wait_notice_) draw_record_wait_notice();
}

void CursesTerminal::draw_notice() {
    wbkgdset(stdscr, ' ');
    werase(stdscr);
    int row = 0;
    for (const std::string& text : too_small_notice(LINES, COLS)) mvwaddstr(stdscr, row++, 0, text.c_str());
    curs_set(0);
    wnoutrefresh(stdscr);
    doupdate();
    drawn_valid_ = false;
}

void CursesTerminal::paint_surround() {
    const int border = background_color(last_.border(), colors_);
    wbkgdset(stdscr, ' ' | (colors_ > 0 ? static_cast<chtype>(COLOR_PAIR(color_pair(border, border))) : 0U));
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
    if (assume_default_colors(foreground, background) == OK) pair_of(foreground, background) = 0;
}

short& CursesTerminal::pair_of(int foreground, int background) {
    const auto index = [](int color) { return static_cast<std::size_t>(color % palette_size); };
    return pairs_[index(foreground)][index(background)];
}

short CursesTerminal::color_pair(int foreground, int background) {
    short& pair = pair_of(foreground, background);
    if (pair == unallocated_pair && next_pair_ < COLOR_PAIRS) {
        init_pair(next_pair_, static_cast<short>(foreground), static_cast<short>(background));
        pair = next_pair_++;
    }
    return pair == unallocated_pair ? 0 : pair;
}

bool CursesTerminal::take_signal_events() {
    const SignalEventsPending pending = signals_.take();
    if (pending.terminating_signal != 0) end_by_signal(pending.terminating_signal);
    if (pending.continued) take_back();
    if (pending.stop) stop();
    if (pending.resized) resize();
    return pending.break_key;
}

void CursesTerminal::stop() {
    crash_restore_.disarm();
    set_cursor_style(default_cursor_style);
    curs_set(1);
    endwin();
    std::fflush(stdout);
    signals_.stop_process();
    take_back();
}

// After a SIGSTOP the shell has set its own modes, and may have written over
// the screen: going through endwin first makes the next update set the
// program's modes and the alternate screen again and draw every cell. A
// window resized meanwhile sent its SIGWINCH to whoever had the terminal,
// so the size is read afresh.
void CursesTerminal::take_back() {
    if (!isendwin()) endwin();
    clearok(curscr, TRUE);
    current_cursor_style_ = unknown_cursor_style;
    drawn_valid_ = false;
    read_window_size();
    if (have_screen_) draw();
    else doupdate();
    // Curses sends keypad mode again only from its own key reading, which
    // this front end does without.
    keypad(stdscr, TRUE);
    arm_crash_restore();
}

void CursesTerminal::resize() {
    if (!read_window_size()) return;
    drawn_valid_ = false;
    draw();
}

bool CursesTerminal::read_window_size() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return false;
    resizeterm(size.ws_row, size.ws_col);
    return true;
}

// The program unwinds, and the terminal is given back on the way.
void CursesTerminal::end_by_signal(int signal) { throw EndedBySignal(signal, signal_name(signal)); }

void CursesTerminal::wait_until_readable(const timespec* timeout) {
    std::array<pollfd, 2> waits = {{{signals_.descriptor(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}}};
    if (ppoll(waits.data(), waits.size(), timeout, nullptr) <= 0) return;
    if ((waits[1].revents & POLLIN) == 0 && (waits[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
        end_by_signal(SIGHUP);
}

void CursesTerminal::take_waiting_input() {
    std::array<std::uint8_t, 4096> buffer{};
    for (;;) {
        pollfd keyboard = {STDIN_FILENO, POLLIN, 0};
        if (poll(&keyboard, 1, 0) <= 0 || (keyboard.revents & (POLLIN | POLLHUP | POLLERR)) == 0) return;
        const ssize_t count = read(STDIN_FILENO, buffer.data(), buffer.size());
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (count <= 0) end_by_signal(SIGHUP);  // the terminal has gone
        type_ahead_->arrive(std::span(buffer.data(), static_cast<std::size_t>(count)), Clock::now());
    }
}

bool CursesTerminal::take_break() {
    take_waiting_input();
    const bool by_signal = signals_.take_break();
    const bool by_key = type_ahead_->take_break();
    return by_signal || by_key;
}

std::optional<std::optional<Key>> CursesTerminal::key_turn() {
    take_waiting_input();
    if (take_signal_events() || type_ahead_->break_pending()) return std::optional<Key>();
    if (!window_fits()) {
        // Keys wait typed ahead until the grid can be seen again.
        wait_until_readable(nullptr);
        return std::nullopt;
    }
    const auto now = Clock::now();
    const TypeAhead::Next next = type_ahead_->next(now);
    if (next.key) return next.key;
    if (!next.decided_by) {
        wait_until_readable(nullptr);
        return std::nullopt;
    }
    const timespec until_decided = timespec_of(std::max(*next.decided_by - now, Clock::duration::zero()));
    wait_until_readable(&until_decided);
    return std::nullopt;
}

bool CursesTerminal::pause_turn(Clock::duration& remaining) {
    // Keys typed meanwhile are read into the type-ahead as they come, and a
    // break among them is noted at once. The pause stands still while the
    // window is too small to show the grid.
    if (remaining.count() <= 0) return true;
    take_waiting_input();
    take_signal_events();
    if (!window_fits()) {
        wait_until_readable(nullptr);
        return false;
    }
    const auto started = Clock::now();
    const timespec timeout = timespec_of(remaining);
    wait_until_readable(&timeout);
    remaining -= Clock::now() - started;
    return remaining.count() <= 0;
}

bool CursesTerminal::wait_for_lock(std::string_view path, Clock::duration waited) {
    return wait_for_record(waited, "Waiting for the record file " + quoted(path) + ", locked by another program");
}

bool CursesTerminal::wait_for_write(std::string_view path, Clock::duration waited) {
    return wait_for_record(waited, "Waiting for the record file " + quoted(path) + " to take the entry");
}

bool CursesTerminal::wait_for_record(Clock::duration waited, const std::string& notice) {
    take_waiting_input();
    take_signal_events();
    if (signals_.break_pending() || type_ahead_->break_pending()) return false;
    if (waited >= record_wait_notice_after && !record_wait_notice_) {
        record_wait_notice_ = notice;
        draw_record_wait_notice();
    }
    const timespec retry = timespec_of(record_retry);
    wait_until_readable(&retry);
    return true;
}

void CursesTerminal::lock_wait_ended() noexcept {
    if (!record_wait_notice_) return;
    record_wait_notice_.reset();
    draw_bottom_row();
}

// Over the grid's bottom row, which the end of the wait gives back.
void CursesTerminal::draw_record_wait_notice() {
    const GridPlacement placement = place_grid(LINES, COLS);
    if (!placement.fits) return;
    wattr_on(stdscr, A_REVERSE, nullptr);
    mvwaddstr(stdscr, placement.top + Screen::rows - 1, placement.left,
              fitted(*record_wait_notice_, Screen::columns).c_str());
    wattr_off(stdscr, A_REVERSE, nullptr);
    place_cursor(placement);
    doupdate();
}

void CursesTerminal::draw_bottom_row() {
    const GridPlacement placement = place_grid(LINES, COLS);
    if (!have_screen_ || !placement.fits) return;
    for (int column = 1; column <= Screen::columns; ++column) draw_cell(placement, Screen::rows, column);
    place_cursor(placement);
    doupdate();
}

TerminalDevice::TerminalDevice() : terminal_(std::make_unique<CursesTerminal>()) {}

TerminalDevice::~TerminalDevice() = default;

void TerminalDevice::present(const Screen& screen) { terminal_->present(screen); }

int TerminalDevice::run(Task<int> program) {
    program.start();
    while (!program.done()) {
        try {
            resume_when_due();
        } catch (const EndedBySignal&) {
            // A signal that ends the program comes in a wait: the program
            // itself unwinds from there, writing the record's entry.
            resume_with_failure(std::current_exception());
        }
    }
    return program.result();
}

void TerminalDevice::waiting() {
    if (awaited() == Awaited::pause) pause_left_ = pause_length();
}

void TerminalDevice::resume_when_due() {
    switch (awaited()) {
        case Awaited::key:
            if (const std::optional<std::optional<Key>> key = terminal_->key_turn()) resume_with_key(*key);
            return;
        case Awaited::pause:
            if (terminal_->pause_turn(pause_left_)) resume_after_pause();
            return;
        case Awaited::nothing: break;
    }
    throw std::logic_error("the program neither waits nor has ended");
}

bool TerminalDevice::take_break() { return terminal_->take_break(); }

bool TerminalDevice::wait_for_lock(std::string_view path, std::chrono::steady_clock::duration waited) {
    return terminal_->wait_for_lock(path, waited);
}

bool TerminalDevice::wait_for_write(std::string_view path, std::chrono::steady_clock::duration waited) {
    return terminal_->wait_for_write(path, waited);
}

void TerminalDevice::lock_wait_ended() noexcept { terminal_->lock_wait_ended(); }

// The PC's beep is two tones; a terminal has only its bell.
void TerminalDevice::beep() { terminal_->bell(); }

}  // namespace korvanex
