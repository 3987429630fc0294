/*
 * Looks after the process around a calculation: its descriptors, signals, input lines, picture
 * files and memory limit. The signal handler can reach only file-level state, so temporary_path
 * and bar_shown mirror what the ordinary code is doing, and the path is changed only while
 * SignalsHeld blocks the handled signals. PictureFile writes to a temporary file beside the target
 * and renames it at the end; until then its destructor or the handler removes it.
 * take_standard_descriptors() has to run before other files are opened, because the reads and
 * writes here rely on the flags it sets.
 */
#include "app/calc_process.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fstream>
#include <random>

#include <fcntl.h>
#include <pthread.h>
#include <sys/select.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvanex {

namespace {

// Remembered because /dev/null takes the closed descriptor's place: without these flags a closed
// input would look empty and a closed output would seem to accept everything.
bool standard_input_closed = false;
bool standard_output_closed = false;

// These leave through _exit() with 128 + the number, while the signals of the next list are raised
// again with their default action. Both lists feed end_on_signals() and held_signals(), so a
// signal added to either is caught and, SIGPIPE apart, held.
constexpr std::array ending_with_status = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// Those that would end the process by default and may come from outside or
// from a reader that went away; a crash's are left alone.
constexpr std::array ending_by_themselves = {SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU};

// The handler's own state, set while the signals are held.
char temporary_path[PATH_MAX + NAME_MAX + 2] = "";
// Set by ordinary code and read in the handler, which is what volatile sig_atomic_t is for.
volatile std::sig_atomic_t bar_shown = 0;

// May interrupt the program anywhere, even inside an allocation, so it keeps to calls that POSIX
// allows in a handler: write, unlink, _exit, sigaction and raise. Strings, streams and locks have
// no place here.
extern "C" void on_ending_signal(int signal) {
    if (bar_shown != 0) {
        constexpr char wipe[] = "\r\033[K";
        // The result is looked at only because write() asks for it; with the run ending, a failed
        // wipe needs no answer. The count leaves out the closing null, so 4 bytes go out.
        if (write(STDERR_FILENO, wipe, sizeof wipe - 1) < 0) {}
    }
    if (temporary_path[0] != '\0') unlink(temporary_path);
    for (const int with_status : ending_with_status)
        if (signal == with_status) _exit(signal_status(signal));
    // Ended by the signal itself once the handler returns, as by default.
    struct sigaction by_default{};
    by_default.sa_handler = SIG_DFL;
    sigaction(signal, &by_default, nullptr);
    // end_on_signals() blocks every signal while the handler runs, so this one stays pending and
    // strikes on return, and the parent sees a process ended by that signal.
    raise(signal);
}

// The signals a write is not cut by: every one handled, but SIGPIPE, which
// comes from the write itself.
sigset_t held_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : ending_with_status) sigaddset(&set, signal);
    for (const int signal : ending_by_themselves)
        if (signal != SIGPIPE) sigaddset(&set, signal);
    return set;
}

// Call it only with the signals held: the handler could otherwise read a half-copied path. An
// empty path means there is nothing to remove. copy() adds no null, so it is set by hand, and one
// byte is kept free for it.
void set_temporary_path(const std::string& path) {
    const std::size_t length = std::min(path.size(), sizeof temporary_path - 1);
    path.copy(temporary_path, length);
    temporary_path[length] = '\0';
}

// Gives . for a.svg, / for /a.svg and /x for /x/a.svg. control_group_limit() also climbs with it,
// from /a/b to /a to /.
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::optional<std::string> folder_problem(const std::string& path) {
    const std::string folder = folder_of(path);
    struct stat status{};
    if (stat(folder.c_str(), &status) != 0)
        return errno == ENOENT || errno == ENOTDIR ? "its folder does not exist" : std::strerror(errno);
    if (!S_ISDIR(status.st_mode)) return "its folder does not exist";
    // Making a file and renaming it over another both change the folder, so the right to write and
    // search there is what counts.
    if (access(folder.c_str(), W_OK | X_OK) == 0) return std::nullopt;
    return errno == EROFS ? "its file system is read-only" : "its folder cannot be written";
}

// For pics/a.svg this gives pics/.a.svg.korvanex- and eight random letters or digits. Staying in
// the same folder keeps the file on the same file system, which rename() needs.
std::string temporary_name(const std::string& path) {
    static constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    std::string suffix(8, ' ');
    for (char& letter : suffix) letter = letters[random() % letters.size()];
    const std::size_t slash = path.rfind('/');
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    // Hidden, and named after the file it becomes.
    return path.substr(0, name) + "." + path.substr(name) + ".korvanex-" + suffix;
}

// write() may take only part of the text: of 10 bytes it may accept 4, and the loop goes on with
// the other 6. An interrupted call that wrote nothing is tried again, and an empty text succeeds
// without a call.
std::optional<std::string> write_all(int descriptor, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(descriptor, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return std::strerror(errno);
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return std::nullopt;
}

// A limit read from a control group's file; none for "max" or no file.
std::optional<std::uint64_t> limit_in(const std::string& file) {
    std::ifstream in(file);
    std::uint64_t limit = 0;
    if (in >> limit) return limit;
    return std::nullopt;
}

// The least memory limit of the process's control group and those above it,
// in either version of the hierarchy.
std::optional<std::uint64_t> control_group_limit() {
    std::ifstream groups("/proc/self/cgroup");
    std::optional<std::uint64_t> least;
    for (std::string line; std::getline(groups, line);) {
        // A line has the form number:controllers:path. In 0::/a/b the controllers are empty, which
        // marks version 2; 4:memory:/a/b is version 1. Only the first two colons split the line,
        // so the path may hold others.
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        std::string group = line.substr(second + 1);
        std::string root;
        std::string file;
        if (controllers.empty()) {
            root = "/sys/fs/cgroup";
            file = "/memory.max";
        } else if (controllers == "memory" || controllers.find("memory,") == 0 ||
                   controllers.find(",memory") != std::string::npos) {
            root = "/sys/fs/cgroup/memory";
            file = "/memory.limit_in_bytes";
        } else {
            continue;
        }
        // A limit higher up binds the groups below it, so every level is read: for /a/b that is
        // /a/b, then /a, then the root. The root's / is dropped from the name, as the file's own
        // name begins with one.
        for (;;) {
            if (const auto limit = limit_in(root + (group == "/" ? "" : group) + file))
                least = std::min(least.value_or(*limit), *limit);
            if (group.empty() || group == "/") break;
            group = folder_of(group);
        }
    }
    return least;
}

// Takes the least of whatever figures can be had; a source that cannot be read is left out, and
// the result is empty only if none gives a figure.
std::optional<std::uint64_t> memory_at_start() {
    std::optional<std::uint64_t> least = control_group_limit();
    const auto keep = [&least](std::uint64_t bytes) { least = std::min(least.value_or(bytes), bytes); };
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    if (pages > 0 && page_size > 0) keep(static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size));
    // What the process holds already counts against its own limits.
    std::uint64_t size = 0;
    std::uint64_t data = 0;
    std::ifstream statm("/proc/self/statm");
    std::uint64_t resident = 0, shared = 0, text = 0, library = 0;
    // The fields come in this fixed order and count pages, so the middle ones are read just to
    // reach data. If the file cannot be read, size and data stay 0 and the limits count in full.
    statm >> size >> resident >> shared >> text >> library >> data;
    const auto page = static_cast<std::uint64_t>(std::max(page_size, 1L));
    // Each limit is set against what it governs: with an address space limit of 1000 MB and 300 MB
    // in use, 700 MB are left. A use above the limit gives 0, as the unsigned subtraction would
    // wrap to a huge number.
    for (const auto& [resource, used] : {std::pair{RLIMIT_AS, size * page}, std::pair{RLIMIT_DATA, data * page}}) {
        struct rlimit limit{};
        if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            keep(limit.rlim_cur > used ? limit.rlim_cur - used : 0);
    }
    return least;
}

}  // namespace

void take_standard_descriptors() {
    // Goes upwards from 0, because open() gives the lowest free number: with 0 and 1 both closed,
    // the first open fills 0 and the second 1.
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        if (descriptor == STDIN_FILENO) standard_input_closed = true;
        if (descriptor == STDOUT_FILENO) standard_output_closed = true;
        const int opened = open("/dev/null", O_RDWR);  // takes the lowest free number: this one
        if (opened != descriptor && opened >= 0) close(opened);
    }
}

// The handler calls this too, so it has to stay plain arithmetic.
int signal_status(int signal) { return 128 + signal; }

void end_on_signals() {
    struct sigaction action{};
    action.sa_handler = on_ending_signal;
    action.sa_flags = SA_RESTART;
    // Keeps a second signal from breaking into the handler halfway through its cleaning up.
    sigfillset(&action.sa_mask);
    const auto take = [&action](int signal) {
        struct sigaction previous{};
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
            sigaction(signal, &action, nullptr);
    };
    for (const int signal : ending_with_status) take(signal);
    for (const int signal : ending_by_themselves) take(signal);
    // Passing the file-size limit is a failed write like any other, reported.
    std::signal(SIGXFSZ, SIG_IGN);
}

// Saves the mask it found, so holds can be nested: when an inner one ends, as in
// remove_temporary() under move_into_place(), the outer one still blocks the signals.
SignalsHeld::SignalsHeld() {
    const sigset_t held = held_signals();
    pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

SignalsHeld::~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

// Finds signals that are both held and pending, that is, those that will end the run once the hold
// is let go.
bool SignalsHeld::signal_waiting() const {
    sigset_t waiting;
    sigpending(&waiting);
    const sigset_t held = held_signals();
    for (int signal = 1; signal < NSIG; ++signal)
        if (sigismember(&held, signal) == 1 && sigismember(&waiting, signal) == 1) return true;
    return false;
}

void SignalsHeld::wait_letting_signals_in(std::chrono::milliseconds patience) const {
    // pselect() wants whole seconds and the rest in nanoseconds: 1500 ms becomes 1 s and 500000000
    // ns.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(patience);
    const timespec timeout{static_cast<time_t>(seconds.count()),
                           static_cast<long>(std::chrono::nanoseconds(patience - seconds).count())};
    // With no descriptors to watch this is a sleep, but one that swaps the signal mask in the same
    // step, so no signal can slip in between unblocking and waiting. The mask let in is the one
    // found by this hold, so inside another hold the signals stay blocked.
    pselect(0, nullptr, nullptr, nullptr, &timeout, &previous_);
}

void progress_bar_shown(bool shown) { bar_shown = shown ? 1 : 0; }

std::optional<std::string> write_standard_output(std::string_view text) {
    if (standard_output_closed) return std::strerror(EBADF);
    return write_all(STDOUT_FILENO, text);
}

// Searches on from scanned_, so a long line arriving in blocks is not searched again from its
// start. With ab, a line end and cd in the buffer, ab is returned first; cd is then kept, and when
// e and a line end arrive the next line is cde.
bool InputLines::next(std::string& line) {
    for (;;) {
        const std::size_t end = buffer_.find('\n', scanned_);
        if (end != std::string::npos) {
            line.assign(buffer_, start_, end - start_);
            start_ = scanned_ = end + 1;
            return true;
        }
        scanned_ = buffer_.size();
        if (ended_) {
            // A last line without a line end still counts, but input that ends with one does not
            // yield an extra empty line.
            if (start_ == buffer_.size()) return false;
            line.assign(buffer_, start_);
            start_ = scanned_ = buffer_.size();
            return true;
        }
        if (!fill()) return false;
    }
}

bool InputLines::fill() {
    // Drops the lines already handed out and moves both positions to match, so the buffer holds no
    // more than the unfinished line and the block read next.
    buffer_.erase(0, start_);
    scanned_ -= start_;
    start_ = 0;
    if (descriptor_ == STDIN_FILENO && standard_input_closed) {
        error_ = std::strerror(EBADF);
        return false;
    }
    std::array<char, 1 << 16> block;
    for (;;) {
        const ssize_t got = read(descriptor_, block.data(), block.size());
        if (got > 0) {
            buffer_.append(block.data(), static_cast<std::size_t>(got));
            return true;
        }
        if (got == 0) {
            // The end is no failure: next() gets true and goes round once more to hand out what is
            // left in the buffer.
            ended_ = true;
            return true;
        }
        if (errno == EINTR) continue;
        error_ = std::strerror(errno);
        return false;
    }
}

// Asked twice: by calculate() before the trials, and by move_into_place() just before the rename,
// as the path may have changed in between. lstat() looks at a link itself instead of what it
// points to. A path where nothing stands yet is fine if its folder is.
std::optional<std::string> picture_path_problem(const std::string& path) {
    struct stat status{};
    if (lstat(path.c_str(), &status) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return folder_problem(path);
        return errno == EACCES ? "permission denied" : std::strerror(errno);
    }
    if (S_ISLNK(status.st_mode)) return "it is a symbolic link (give the file it points to)";
    if (S_ISDIR(status.st_mode)) return "it is a folder";
    if (S_ISFIFO(status.st_mode)) return "it is a FIFO, not a regular file";
    if (S_ISSOCK(status.st_mode)) return "it is a socket, not a regular file";
    if (!S_ISREG(status.st_mode)) return "it is a device, not a regular file";
    // Not even as root: a file nobody may write is not replaced.
    if ((status.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0) return "it is read-only";
    // An existing file is replaced by a rename, not written into, so its folder has to be writable
    // as well.
    return folder_problem(path);
}

PictureFile::~PictureFile() { remove_temporary(); }

std::optional<std::string> PictureFile::write(std::string_view svg) {
    struct stat replaced{};
    // Keeps the permissions of the file to be replaced, since the rename would otherwise leave it
    // with those of the temporary one. With no such file mode_ stays -1 and the umask decides.
    if (lstat(path_.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode))
        mode_ = static_cast<int>(replaced.st_mode & 07777);
    int descriptor = -1;
    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
        // A name nobody else has: made here, never taken over.
        const std::string name = temporary_name(path_);
        // Held from before the file exists until the handler knows its name, so that no signal can
        // leave it behind. O_EXCL makes open() fail if the name is taken, and then another is
        // tried, up to 100 times.
        const SignalsHeld held;
        descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            temporary_ = name;
            set_temporary_path(name);
        } else if (errno != EEXIST) {
            return std::strerror(errno);
        }
    }
    if (descriptor < 0) return std::strerror(EEXIST);
    std::optional<std::string> problem;
    if (mode_ >= 0 && fchmod(descriptor, static_cast<mode_t>(mode_)) != 0) problem = std::strerror(errno);
    if (!problem) problem = write_all(descriptor, svg);
    // Has the data on the disk before the rename can put the file in place of the old one.
    if (!problem && fsync(descriptor) != 0) problem = std::strerror(errno);
    // The descriptor is closed whatever happened before, but the first problem is the one
    // reported.
    if (close(descriptor) != 0 && !problem) problem = std::strerror(errno);
    if (problem) remove_temporary();
    return problem;
}

// The caller has to hold the signals, and passes the hold as proof. An empty result is therefore
// not always a moved file: when a signal waits, nothing is moved, and the run ends as soon as the
// hold is released.
std::optional<std::string> PictureFile::move_into_place(const SignalsHeld& held) {
    // The handler takes the file away as the signal ends the run.
    if (held.signal_waiting()) return std::nullopt;
    // What came to stand at PATH meanwhile is not replaced either.
    std::optional<std::string> problem = picture_path_problem(path_);
    if (!problem && rename(temporary_.c_str(), path_.c_str()) != 0) problem = std::strerror(errno);
    if (problem) {
        remove_temporary();
        return problem;
    }
    // Once renamed, the file is no longer temporary: both the member and the handler's copy are
    // cleared, so neither tries to remove it.
    temporary_.clear();
    const SignalsHeld cleared;
    set_temporary_path("");
    return std::nullopt;
}

// Does nothing when no temporary file is left, so the destructor may call it after a failed write
// or a finished move.
void PictureFile::remove_temporary() {
    if (temporary_.empty()) return;
    const SignalsHeld held;
    unlink(temporary_.c_str());
    temporary_.clear();
    set_temporary_path("");
}

std::optional<std::uint64_t> memory_this_process_may_take() {
    // Read once: the files cost more than a batch line's whole calculation.
    static const std::optional<std::uint64_t> bytes = memory_at_start();
    return bytes;
}

}  // namespace korvanex
