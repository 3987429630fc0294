#pragma once
// Drives the real program in a real terminal: a detached tmux session on a
// tmux server of its own, keys sent with send-keys, the screen read with
// capture-pane, the exit status from the shell that runs it. Waits poll the
// screen; none of them sleeps for a fixed time.

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace korvanex::e2e {

using namespace std::chrono_literals;

// Colours as the terminal numbers them (ANSI order), -1 for its default.
inline constexpr int ansi_black = 0;
inline constexpr int ansi_red = 1;
inline constexpr int ansi_blue = 4;
inline constexpr int ansi_white = 7;
inline constexpr int default_color = -1;

struct CellStyle {
    int foreground = default_color;
    int background = default_color;
    bool bold = false;
    bool blink = false;
};

struct PaneCell {
    std::string glyph = " ";  // one character, UTF-8
    CellStyle style;
};

// A captured pane with its colours; rows and columns count from 1.
class StyledPane {
public:
    static StyledPane parse(const std::string& capture, int columns);
    const PaneCell& cell(int row, int column) const { return rows_.at(row - 1).at(column - 1); }
    int rows() const { return static_cast<int>(rows_.size()); }

private:
    std::vector<std::vector<PaneCell>> rows_;
};

struct CursorState {
    int row = 0;     // from 1
    int column = 0;  // from 1
    bool visible = false;
};

struct ProgramEnd {
    std::optional<int> status;  // the exit status, if it exited
    std::optional<int> signal;  // the signal, if one ended it
};

struct SessionOptions {
    int columns = 80;
    int rows = 25;
    std::string locale = "C.UTF-8";
    std::vector<std::string> environment;  // NAME=value for the program, TERM included
    std::vector<std::string> arguments;    // the program's command line
    std::vector<std::string> wrapper;      // a command that runs the program, which follows it with its arguments
    std::string log_output_to;             // a file that gets everything the program writes
};

class TmuxSession {
public:
    static constexpr auto patience = 15s;

    explicit TmuxSession(SessionOptions options = {});
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Keys by tmux's names ("Enter", "F10", "C-Left", "BSpace", ...).
    void keys(const std::vector<std::string>& names) const;
    // Characters typed one by one, exactly as given.
    void type(std::string_view text) const;
    void resize(int columns, int rows);
    void signal(int signal_number) const;
    // The program's process, below the pane's shell and any wrapper.
    int program_pid() const;
    // Its state as /proc gives it: 'T' while it is stopped.
    char process_state() const;
    // The terminal device of the pane, e.g. /dev/pts/3.
    std::string pane_tty() const { return pane_flag("#{pane_tty}"); }

    // The pane's rows now (1..rows), trailing blanks removed.
    std::vector<std::string> rows() const;
    std::string row(int row) const;
    StyledPane styled() const;
    CursorState cursor() const;
    std::string pane_flag(const std::string& format) const;

    // Polls until the condition holds; false if it never did.
    bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds limit = patience) const;
    bool wait_for_row(int row, std::string_view text) const;
    bool wait_for_text(std::string_view text) const;  // anywhere on the pane
    // The rows, for a failure message.
    std::string dump() const;

    // Waits for the program to end; the pane stays open with what it left.
    std::optional<ProgramEnd> wait_for_end() const;
    // The words of `stty -a` on the pane once the program has ended
    // ("icanon", "-echo", ...).
    std::set<std::string> terminal_modes() const;
    // Everything a session with log_output_to = `log` has written so far.
    static std::string written_to(const std::string& log);

private:
    std::string tmux(const std::vector<std::string>& arguments) const;
    std::string capture(const std::vector<std::string>& extra) const;

    std::string folder_;  // the session's own: its tmux server's socket, the program's status and modes
    std::string socket_;
    std::string status_file_;
    std::string modes_file_;
    int columns_;
    int rows_;
};

// Runs the program outside tmux with standard input from /dev/null; for what
// it does before it needs a terminal, and its refusals of a missing one.
struct DirectRun {
    int status = -1;
    std::string standard_output;
    std::string standard_error;
};
DirectRun run_without_terminal(const std::vector<std::string>& arguments = {});
// The same as a user without privileges (nobody, when the tests run as root),
// for whom file permissions count.
DirectRun run_unprivileged_without_terminal(const std::vector<std::string>& arguments);

std::string program_path();

}  // namespace korvanex::e2e
