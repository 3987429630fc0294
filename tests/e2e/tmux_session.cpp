/*
 * Drives the program under test inside a private tmux server, so that tests can press keys,
 * resize, send signals and read back screen, cursor and exit status. Each request to the session
 * is a separate tmux client process started through run and directed to the server by a socket in
 * the session's own folder. The program runs at its own pace, so tests poll the captured screen
 * with the wait methods. Once it ends, the pane's shell writes the modes file and then the status
 * file, so terminal_modes is complete after wait_for_end has returned a value.
 */
#include "tests/e2e/tmux_session.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace korvanex::e2e {

namespace {

constexpr auto poll_interval = 20ms;
// One name serves all sessions, because each has its own socket and thus its own server.
constexpr const char* session = "korvanex";

// The status stays -1 for a command that was ended by a signal instead of exiting.
struct Output {
    int status = -1;
    std::string out;
    std::string err;
};

// End of file comes only when every write end of the pipe is closed, so the caller must close its
// own first. A read error other than an interruption ends the loop, and the text so far is
// returned.
std::string read_all(int descriptor) {
    std::string text;
    std::array<char, 4096> buffer{};
    ssize_t count = 0;
    while ((count = read(descriptor, buffer.data(), buffer.size())) != 0) {
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) break;
        text.append(buffer.data(), static_cast<std::size_t>(count));
    }
    return text;
}

// The environment of every command the tests start: no outer tmux, a UTF-8 locale.
std::vector<std::string> child_environment(const std::string& locale) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        // The first prefix has no equals sign, so it drops TMUX_PANE as well as TMUX. An inherited
        // LC_ALL goes too, leaving the one appended below as the only one.
        if (variable.rfind("TMUX", 0) == 0 || variable.rfind("LC_ALL=", 0) == 0) continue;
        variables.push_back(variable);
    }
    variables.push_back("LC_ALL=" + locale);
    return variables;
}

// The result points into the given strings, which must outlive it unchanged. The closing null
// pointer is how exec finds the end of an argument or environment list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& text : strings) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// Runs a command to its end; standard error is read after standard output,
// which is enough for the short outputs of tmux and of the refused program.
Output run(std::vector<std::string> arguments, const std::string& locale, const char* input_file = "/dev/null") {
    std::array<int, 2> out_pipe{};
    std::array<int, 2> err_pipe{};
    // Close-on-exec, so that the tmux server it may start keeps no end of them open.
    if (pipe2(out_pipe.data(), O_CLOEXEC) != 0 || pipe2(err_pipe.data(), O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input_file, O_RDONLY, 0);
    // The copies made by dup2 are not close-on-exec, so the child keeps descriptors 1 and 2 while
    // the original pipe ends vanish at its exec.
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
    posix_spawn_file_actions_addclose(&actions, err_pipe[0]);
    std::vector<std::string> environment = child_environment(locale);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, arguments.front().c_str(), &actions, nullptr,
                                     pointers(arguments).data(), pointers(environment).data());
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a write end open, read_all would never see the end of the output.
    close(out_pipe[1]);
    close(err_pipe[1]);
    if (spawned != 0) throw std::runtime_error("cannot start " + arguments.front());
    Output output;
    output.out = read_all(out_pipe[0]);
    output.err = read_all(err_pipe[0]);
    close(out_pipe[0]);
    close(err_pipe[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    output.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

// A final newline adds no empty line, but empty lines inside are kept: "a\n\nb\n" gives "a", ""
// and "b".
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) lines.push_back(line);
    return lines;
}

std::string trimmed(std::string line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// A folder no other session, of this process or any other, has used or will
// use: names made from the process id come round again once the ids wrap,
// and a process killed before it cleaned up leaves its files there.
std::string folder_of_its_own() {
    // mkdtemp overwrites the six X's in place, so the string holds the real folder name
    // afterwards.
    std::string pattern = ::testing::TempDir() + "korvanex-e2e-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a folder in " + ::testing::TempDir());
    return pattern;
}

// The lead byte alone tells the length: 0xE2 is below 0xF0 but not below 0xE0, so 3. A stray
// continuation byte counts as 1, so the caller still moves on.
std::size_t utf8_length(unsigned char lead) {
    if (lead < 0xC0) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return 4;
}

// Changes the given style by one colour sequence and leaves alone what the codes do not mention.
// For example "1;94" sets bold and foreground 94 - 90 + 8 = 12; unknown codes are passed over.
void apply_sgr(const std::string& parameters, CellStyle& style) {
    std::vector<int> codes;
    std::istringstream stream(parameters);
    std::string part;
    while (std::getline(stream, part, ';')) codes.push_back(part.empty() ? 0 : std::stoi(part));
    // A sequence without parameters means a reset, the same as code 0.
    if (codes.empty()) codes.push_back(0);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const int code = codes[i];
        if (code == 0) style = {};
        else if (code == 1) style.bold = true;
        else if (code == 5) style.blink = true;
        else if (code == 22) style.bold = false;
        else if (code == 25) style.blink = false;
        else if (code >= 30 && code <= 37) style.foreground = code - 30;
        else if (code == 39) style.foreground = default_color;
        else if (code >= 40 && code <= 47) style.background = code - 40;
        else if (code == 49) style.background = default_color;
        else if (code >= 90 && code <= 97) style.foreground = code - 90 + 8;
        else if (code >= 100 && code <= 107) style.background = code - 100 + 8;
        else if ((code == 38 || code == 48) && i + 2 < codes.size() && codes[i + 1] == 5) {
            (code == 38 ? style.foreground : style.background) = codes[i + 2];
            // Steps over the 5 and the colour number. Otherwise "38;5;1" would also be read as
            // blink and bold.
            i += 2;
        }
    }
}

}  // namespace

StyledPane StyledPane::parse(const std::string& capture, int columns) {
    StyledPane pane;
    CellStyle style;  // tmux writes only the changes, also from one line to the next
    for (const std::string& line : lines_of(capture)) {
        std::vector<PaneCell> cells;
        for (std::size_t i = 0; i < line.size();) {
            if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
                // With "\x1b[1mA" the 'm' is at index 3, so the parameters are the one character
                // at index 2, and reading goes on at 4 with the "A".
                const std::size_t end = line.find('m', i);
                apply_sgr(line.substr(i + 2, end - i - 2), style);
                i = end + 1;
                continue;
            }
            const std::size_t length = utf8_length(static_cast<unsigned char>(line[i]));
            cells.push_back({line.substr(i, length), style});
            i += length;
        }
        // Short lines are filled up with default cells, so each row has exactly the requested
        // number.
        cells.resize(static_cast<std::size_t>(columns));
        pane.rows_.push_back(std::move(cells));
    }
    return pane;
}

std::string program_path() { return KORVANEX_PROGRAM; }

// Descriptors 3 and 4 keep the pane while the shell's own output is discarded; the program gets
// them back as its standard output and error. The exit status is saved before stty runs, which
// would replace it, and stty reads the modes from standard input, still the pane's terminal.
TmuxSession::TmuxSession(SessionOptions options)
    : folder_(folder_of_its_own()),
      socket_(folder_ + "/tmux"),
      status_file_(folder_ + "/status"),
      modes_file_(folder_ + "/modes"),
      columns_(options.columns),
      rows_(options.rows) {
    // A shell between tmux and the program records its exit status and keeps
    // the pane open afterwards, so that the screen it left can be read. Its
    // own messages ("Terminated") go nowhere; the program's go to the pane.
    // The terminal's modes are recorded as the program left them.
    const std::string script = "exec 3>&1 4>&2 >/dev/null 2>&1; (\"$@\" >&3 2>&4 3>&- 4>&-); status=$?; stty -a > '" +
                               modes_file_ + "'; echo $status > '" + status_file_ + "'; exec sleep 86400";
    // The ";" elements separate tmux commands, so the default terminal is set before the pane
    // exists. The last word becomes the script's $0; what is appended below becomes "$@" and needs
    // no shell quoting.
    std::vector<std::string> command = {
        "start-server", ";", "set-option", "-g", "default-terminal", "tmux-256color", ";",
        "new-session", "-d", "-s", session, "-x", std::to_string(columns_), "-y", std::to_string(rows_),
        "-e", "LC_ALL=" + options.locale, "--", "sh", "-c", script, "korvanex-e2e"};
    // Through env, because tmux sets TERM itself after the session's variables.
    if (!options.environment.empty()) command.push_back("env");
    command.insert(command.end(), options.environment.begin(), options.environment.end());
    // The wrapper stands before the program, so it is what gets started and must run the rest of
    // the line itself.
    command.insert(command.end(), options.wrapper.begin(), options.wrapper.end());
    command.push_back(program_path());
    command.insert(command.end(), options.arguments.begin(), options.arguments.end());
    tmux(command);
    if (!options.log_output_to.empty())
        tmux({"pipe-pane", "-O", "-t", session, "cat > '" + options.log_output_to + "'"});
}

TmuxSession::~TmuxSession() {
    // run throws when it cannot get a pipe or start a process, and a destructor must not let that
    // out.
    try {
        tmux({"kill-server"});
    } catch (...) {
        // The server is gone already.
    }
    std::remove(socket_.c_str());  // tmux leaves it behind
    std::remove(status_file_.c_str());
    std::remove(modes_file_.c_str());
    // rmdir removes only an empty folder, so the files have to go first.
    rmdir(folder_.c_str());
}

// stty puts a minus before a mode that is off, so the set holds either "echo" or "-echo". Without
// the file it is empty.
std::set<std::string> TmuxSession::terminal_modes() const {
    std::ifstream file(modes_file_);
    std::set<std::string> modes;
    std::string word;
    while (file >> word) modes.insert(word);
    return modes;
}

std::string TmuxSession::written_to(const std::string& log) {
    std::ifstream file(log, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string TmuxSession::tmux(const std::vector<std::string>& arguments) const {
    // The empty configuration file keeps the user's own tmux settings from changing the tests.
    std::vector<std::string> command = {KORVANEX_TMUX, "-S", socket_, "-f", "/dev/null"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return run(command, "C.UTF-8").out;
}

// Takes tmux key names such as "Enter" or "C-c"; type is for literal text.
void TmuxSession::keys(const std::vector<std::string>& names) const {
    std::vector<std::string> command = {"send-keys", "-t", session};
    command.insert(command.end(), names.begin(), names.end());
    tmux(command);
}

void TmuxSession::type(std::string_view text) const {
    // With -l the text "Enter" is typed as five letters, and "--" allows text that begins with a
    // dash.
    tmux({"send-keys", "-t", session, "-l", "--", std::string(text)});
}

void TmuxSession::resize(int columns, int rows) {
    // rows and styled size their results by these members, so they must follow the window.
    columns_ = columns;
    rows_ = rows;
    tmux({"resize-window", "-t", session, "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

// The program is the last of the single line of children below the pane's shell.
int TmuxSession::program_pid() const {
    // Goes from each process to its first child until one has none. This finds the program only
    // while it runs, since the shell turns into sleep afterwards.
    std::string process = pane_flag("#{pane_pid}");
    std::string child;
    while (std::ifstream("/proc/" + process + "/task/" + process + "/children") >> child) process = child;
    return std::stoi(process);
}

// Only the program's process is signalled, so the shell above it lives on to record the status.
void TmuxSession::signal(int signal_number) const { ::kill(program_pid(), signal_number); }

char TmuxSession::process_state() const {
    std::ifstream stat("/proc/" + std::to_string(program_pid()) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The name in parentheses may itself hold spaces or parentheses, so the last ") " is sought:
    // "42 (a) b) S 1" gives 'S'.
    const std::size_t after_name = line.rfind(") ");
    return after_name == std::string::npos ? '?' : line.at(after_name + 2);
}

std::string TmuxSession::capture(const std::vector<std::string>& extra) const {
    std::vector<std::string> command = {"capture-pane", "-p", "-t", session};
    command.insert(command.end(), extra.begin(), extra.end());
    return tmux(command);
}

std::vector<std::string> TmuxSession::rows() const {
    std::vector<std::string> rows;
    for (const std::string& line : lines_of(capture({}))) rows.push_back(trimmed(line));
    // Makes every row of the window addressable even if the capture has fewer lines.
    rows.resize(static_cast<std::size_t>(rows_));
    return rows;
}

// Rows count from 1; a number outside the window makes at throw.
std::string TmuxSession::row(int row) const { return rows().at(static_cast<std::size_t>(row - 1)); }

// -e keeps the colour sequences and -N the trailing spaces, so coloured blanks at the end of a
// line are seen too.
StyledPane TmuxSession::styled() const { return StyledPane::parse(capture({"-e", "-N"}), columns_); }

CursorState TmuxSession::cursor() const {
    const std::vector<std::string> values = lines_of(pane_flag("#{cursor_y}\n#{cursor_x}\n#{cursor_flag}"));
    return {std::stoi(values.at(0)) + 1, std::stoi(values.at(1)) + 1, values.at(2) == "1"};
}

std::string TmuxSession::pane_flag(const std::string& format) const {
    std::string value = tmux({"display-message", "-p", "-t", session, format});
    if (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
}

bool TmuxSession::wait_until(const std::function<bool()>& condition, std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so it is tried at least once, even with a limit of
    // zero.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(poll_interval);
    }
    return true;
}

// The row comes trimmed, so text with trailing spaces can never match.
bool TmuxSession::wait_for_row(int row, std::string_view text) const {
    return wait_until([&] { return this->row(row) == text; });
}

bool TmuxSession::wait_for_text(std::string_view text) const {
    // Captured rows are separated by newlines, so text that runs over two rows does not match as
    // one piece.
    return wait_until([&] { return capture({}).find(text) != std::string::npos; });
}

std::string TmuxSession::dump() const {
    std::string text;
    int number = 1;
    for (const std::string& line : rows()) text += std::to_string(number++) + "|" + line + "\n";
    return text;
}

constexpr int shell_signal_base = 128;

std::optional<ProgramEnd> TmuxSession::wait_for_end() const {
    std::string status;
    const bool ended = wait_until([&] {
        std::ifstream file(status_file_);
        // The shell creates the file before echo fills it, so an empty one does not yet count as
        // the end.
        return static_cast<bool>(std::getline(file, status)) && !status.empty();
    });
    if (!ended) return std::nullopt;
    const int value = std::stoi(status);
    ProgramEnd end;
    // Shells report death by signal n as 128 + n: 143 becomes signal 15, while 3 stays an exit
    // status.
    if (value > shell_signal_base) end.signal = value - shell_signal_base;
    else end.status = value;
    return end;
}

namespace {

// run gives the program /dev/null as input and pipes for output, so none of the three is a
// terminal. The given command goes in front as a prefix.
DirectRun run_directly(std::vector<std::string> command, const std::vector<std::string>& arguments) {
    command.push_back(program_path());
    command.insert(command.end(), arguments.begin(), arguments.end());
    const Output output = run(command, "C.UTF-8");
    return {output.status, output.out, output.err};
}

}  // namespace

DirectRun run_without_terminal(const std::vector<std::string>& arguments) { return run_directly({}, arguments); }

DirectRun run_unprivileged_without_terminal(const std::vector<std::string>& arguments) {
    // Only root has privileges to drop here; for another user the plain run is already
    // unprivileged.
    if (geteuid() != 0) return run_directly({}, arguments);
    return run_directly({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"}, arguments);
}

}  // namespace korvanex::e2e
