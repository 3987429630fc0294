#include "platform/record_file.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "console/safe_text.h"
#include "numbers/checked.h"

namespace korvanex {

namespace {

constexpr mode_t created_mode = 0644;  // less what the umask takes away
constexpr long seconds_per_minute = 60;
constexpr long minutes_per_hour = 60;

// Why a file of this kind cannot take the record; none if it can.
std::optional<std::string> kind_problem(mode_t mode) {
    if (S_ISREG(mode) || S_ISCHR(mode)) return std::nullopt;
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISFIFO(mode)) return "it is a FIFO, not a regular file or a character device";
    if (S_ISSOCK(mode)) return "it is a socket, not a regular file or a character device";
    return "it is not a regular file or a character device";
}

std::string open_problem(const std::string& path, int error) {
    if (error == ENOENT) return "its folder does not exist";
    if (error == EISDIR) return "it is a folder";
    if (error == EACCES || error == EPERM) return "permission denied";
    if (error == EROFS) return "its file system is read-only";
    if (error == ENXIO) {
        // What a FIFO without a reader, or a socket, gives: its kind says why.
        struct stat status{};
        if (stat(path.c_str(), &status) == 0)
            if (auto problem = kind_problem(status.st_mode)) return *problem;
    }
    return std::strerror(error);
}

[[noreturn]] void refuse(const std::string& path, const std::string& reason) {
    throw RecordFileUnusable("cannot record into " + quoted(path) + ": " + reason);
}

constexpr int append_flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Where a path leads through its symbolic links as far as they go: for a
// dangling link, the file that opening it would create. A link's target
// stands beside the link; the folders on the way the system resolves itself.
std::string end_of_links(std::string path) {
    constexpr int most_links = 40;  // the system's own limit, past which it gives ELOOP
    for (int links = 0; links < most_links; ++links) {
        struct stat status{};
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
        std::array<char, PATH_MAX> target{};
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) == target.size()) return path;
        std::string next(target.data(), static_cast<std::size_t>(length));
        const std::size_t slash = path.rfind('/');
        if (next.front() != '/' && slash != std::string::npos) next.insert(0, path, 0, slash + 1);
        path = std::move(next);
    }
    return path;
}

struct OpenedForAppend {
    int descriptor;
    std::optional<std::string> created;  // the file this run created, by a name without links
};

// Whether this run created the file is known only from an exclusive create,
// which a symbolic link always fails: a dangling one is followed to the file
// it names first. A file made meanwhile fails it too.
OpenedForAppend open_for_append(const std::string& path) {
    int descriptor = open(path.c_str(), append_flags);
    if (descriptor >= 0 || errno != ENOENT) return {descriptor, std::nullopt};
    const std::string target = end_of_links(path);
    descriptor = open(target.c_str(), append_flags | O_CREAT | O_EXCL, created_mode);
    if (descriptor >= 0) return {descriptor, target};
    if (errno != EEXIST) return {descriptor, std::nullopt};
    return {open(path.c_str(), append_flags | O_CREAT, created_mode), std::nullopt};
}

// The controlling terminal's device, as the kernel numbers it in
// /proc/self/stat; none without one.
std::optional<dev_t> controlling_terminal() {
    std::ifstream stat_file("/proc/self/stat");
    std::string line;
    if (!std::getline(stat_file, line)) return std::nullopt;
    // The name in brackets may hold blanks; the fields after it do not.
    std::istringstream fields(line.substr(line.rfind(')') + 1));
    std::string state;
    long parent = 0;
    long group = 0;
    long session = 0;
    long terminal = 0;
    if (!(fields >> state >> parent >> group >> session >> terminal) || terminal == 0) return std::nullopt;
    const auto number = static_cast<unsigned long>(terminal);
    return makedev((number >> 8) & 0xFFF, (number & 0xFF) | ((number >> 12) & 0xFFF00));
}

// Entries drawn over the screen would be lost in it: the program's own
// terminal is no record, by any name (/dev/tty, /dev/stdout, /dev/pts/N).
bool is_own_terminal(int descriptor, const struct stat& record) {
    if (!S_ISCHR(record.st_mode) || isatty(descriptor) == 0) return false;
    if (record.st_rdev == makedev(5, 0)) return true;  // /dev/tty: the controlling terminal, always
    for (const int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        struct stat status{};
        if (isatty(standard) != 0 && fstat(standard, &status) == 0 && status.st_rdev == record.st_rdev) return true;
    }
    return controlling_terminal() == record.st_rdev;
}

struct OpenedRecord {
    int descriptor;
    std::optional<std::string> created;
    struct stat status;
};

OpenedRecord open_record(const std::string& path) {
    // Non-blocking, so that opening a FIFO never waits for a reader.
    const OpenedForAppend opened = open_for_append(path);
    if (opened.descriptor < 0) refuse(path, open_problem(path, errno));
    struct stat status{};
    std::optional<std::string> problem;
    if (fstat(opened.descriptor, &status) != 0) problem = std::strerror(errno);
    else if (is_own_terminal(opened.descriptor, status)) problem = "it is this program's own terminal";
    else problem = kind_problem(status.st_mode);
    // A character device stays non-blocking: one that takes no more for now
    // (a terminal whose reader has stopped) is waited for where the keyboard
    // and the signals are watched, not inside a write that nothing interrupts.
    if (!problem && S_ISREG(status.st_mode) &&
        fcntl(opened.descriptor, F_SETFL, fcntl(opened.descriptor, F_GETFL) & ~O_NONBLOCK) != 0)
        problem = std::strerror(errno);
    if (problem) {
        close(opened.descriptor);
        refuse(path, *problem);
    }
    return {opened.descriptor, opened.created, status};
}

// The same file once more, for reading: through the descriptor, not the
// path, so that it is the very file appended to. None where it may not be read.
int open_reader(int descriptor) {
    const std::string same_file = "/proc/self/fd/" + std::to_string(descriptor);
    return open(same_file.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
}

// SIGXFSZ held back while the record writes, so that passing the file-size
// limit comes back as EFBIG instead of ending the program. One raised in the
// meantime is taken away before the mask is put back.
class FileSizeSignalHeld {
public:
    FileSizeSignalHeld() {
        sigemptyset(&file_size_);
        sigaddset(&file_size_, SIGXFSZ);
        pthread_sigmask(SIG_BLOCK, &file_size_, &previous_);
    }
    ~FileSizeSignalHeld() {
        sigset_t pending;
        sigpending(&pending);
        const timespec no_wait{};
        if (sigismember(&pending, SIGXFSZ) == 1) sigtimedwait(&file_size_, nullptr, &no_wait);
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    FileSizeSignalHeld(const FileSizeSignalHeld&) = delete;
    FileSizeSignalHeld& operator=(const FileSizeSignalHeld&) = delete;

private:
    sigset_t file_size_{};
    sigset_t previous_{};
};

// Unlocks when the entry has gone in, or when a signal ends the wait.
class LockHeld {
public:
    explicit LockHeld(int descriptor) : descriptor_(descriptor) {}
    ~LockHeld() {
        if (held_) flock(descriptor_, LOCK_UN);
    }
    LockHeld(const LockHeld&) = delete;
    LockHeld& operator=(const LockHeld&) = delete;
    void hold() { held_ = true; }

private:
    int descriptor_;
    bool held_ = false;
};

// Called for the end of a wait however it ends, a thrown signal included.
class WaitEnding {
public:
    explicit WaitEnding(LockWait* wait) : wait_(wait) {}
    ~WaitEnding() {
        if (waited_ && wait_ != nullptr) wait_->lock_wait_ended();
    }
    WaitEnding(const WaitEnding&) = delete;
    WaitEnding& operator=(const WaitEnding&) = delete;
    void waited() { waited_ = true; }

private:
    LockWait* wait_;
    bool waited_ = false;
};

bool held_by_another(int result) { return result != 0 && (errno == EWOULDBLOCK || errno == EINTR); }

}  // namespace

RecordFile::RecordFile(const std::string& path) : path_(path) {
    const OpenedRecord opened = open_record(path);
    descriptor_ = opened.descriptor;
    created_ = opened.created;
    regular_file_ = S_ISREG(opened.status.st_mode);
    device_ = opened.status.st_dev;
    inode_ = opened.status.st_ino;
    if (regular_file_) reader_ = open_reader(descriptor_);
}

RecordFile::~RecordFile() {
    if (reader_ >= 0) close(reader_);
    close(descriptor_);
}

std::string RecordFile::local_time() { return iso8601_local_time(std::time(nullptr)); }

void RecordFile::write_entry(std::string_view entry) {
    const FileSizeSignalHeld held;
    bool written = false;
    {
        LockHeld lock_held(descriptor_);
        if (!lock()) return;
        lock_held.hold();
        // Under the lock, so that no other writer adds a line in between.
        written = write_whole(std::string(line_break_before_entry()).append(entry));
    }
    if (written) flush_to_disk();
    check_still_at_path();
}

// Other programs recording into the same file wait while an entry goes in.
// A file system without locks still gets the entry: losing it would be worse.
bool RecordFile::lock() {
    if (lock_wait_ == nullptr) {
        while (flock(descriptor_, LOCK_EX) != 0 && errno == EINTR) {
        }
        return true;
    }
    const auto started = std::chrono::steady_clock::now();
    WaitEnding ending(lock_wait_);
    try {
        while (held_by_another(flock(descriptor_, LOCK_EX | LOCK_NB))) {
            ending.waited();
            if (lock_wait_->wait_for_lock(path_, std::chrono::steady_clock::now() - started)) continue;
            keep_failure("cannot write an entry to " + quoted(path_) +
                         ": broken off while another program held the file's lock");
            return false;
        }
    } catch (...) {
        keep_failure("cannot write an entry to " + quoted(path_) +
                     ": the program ended while another program held the file's lock");
        throw;
    }
    return true;
}

// A file that does not end in a line break (an entry cut short at a full
// disk, another program's line) gets one first. Where the file may not be
// read, the entry starts with one.
std::string_view RecordFile::line_break_before_entry() const {
    struct stat status{};
    if (!regular_file_ || fstat(descriptor_, &status) != 0 || status.st_size == 0) return "";
    char last = 0;
    if (reader_ < 0 || pread(reader_, &last, 1, status.st_size - 1) != 1) return "\n";
    return last == '\n' ? "" : "\n";
}

bool RecordFile::write_whole(std::string_view entry) {
    std::optional<std::chrono::steady_clock::time_point> held_up_since;
    WaitEnding ending(lock_wait_);
    try {
        while (!entry.empty()) {
            const ssize_t written = write(descriptor_, entry.data(), entry.size());
            if (written < 0 && errno == EINTR) continue;
            if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                const auto now = std::chrono::steady_clock::now();
                if (!held_up_since) held_up_since = now;
                ending.waited();
                if (wait_until_writable(now - *held_up_since)) continue;
                keep_failure("cannot write an entry to " + quoted(path_) +
                             ": broken off while the file took no more of it");
                return false;
            }
            if (written <= 0) {
                const int error = written < 0 ? errno : EIO;
                keep_failure("cannot write an entry to " + quoted(path_), error);
                return false;
            }
            // Short at a full disk or the file-size limit, where the next
            // write names the reason, or where a device takes only part.
            entry.remove_prefix(checked_cast<std::size_t>(written));
        }
    } catch (...) {
        keep_failure("cannot write an entry to " + quoted(path_) +
                     ": the program ended while the file took no more of it");
        throw;
    }
    return true;
}

// Through the front end, which watches the keyboard and the signals
// meanwhile; without one, for as long as the device takes.
bool RecordFile::wait_until_writable(std::chrono::steady_clock::duration waited) {
    if (lock_wait_ != nullptr) return lock_wait_->wait_for_write(path_, waited);
    pollfd device = {descriptor_, POLLOUT, 0};
    poll(&device, 1, -1);
    return true;
}

// A character device has no disk to flush to.
void RecordFile::flush_to_disk() {
    if (!regular_file_ || fsync(descriptor_) == 0) return;
    const int error = errno;
    keep_failure("cannot flush an entry of " + quoted(path_) + " to the disk", error);
}

// A file removed, or renamed away, takes the entries where the path no
// longer leads; that is as much a lost entry as a failed write.
void RecordFile::check_still_at_path() {
    if (!regular_file_) return;
    struct stat open_file{};
    struct stat at_path{};
    const bool linked = fstat(descriptor_, &open_file) == 0 && open_file.st_nlink > 0;
    const bool same = stat(path_.c_str(), &at_path) == 0 && at_path.st_dev == device_ && at_path.st_ino == inode_;
    if (linked && same) return;
    keep_failure("cannot keep the record in " + quoted(path_) +
                 ": the file was removed or renamed while the program ran");
}

void RecordFile::remove_if_created_empty() {
    struct stat open_file{};
    struct stat at_path{};
    if (!created_ || fstat(descriptor_, &open_file) != 0 || open_file.st_size != 0) return;
    // By the name it was created with: a link to it stays as the user made it.
    if (lstat(created_->c_str(), &at_path) == 0 && at_path.st_dev == device_ && at_path.st_ino == inode_)
        unlink(created_->c_str());
}

void RecordFile::keep_failure(const std::string& failure) {
    if (!failure_) failure_ = failure;
}

void RecordFile::keep_failure(const std::string& what_failed, int error) {
    keep_failure(what_failed + ": " + std::strerror(error));
}

std::string iso8601_local_time(std::time_t moment) {
    tzset();  // the TZ rules as they are now
    std::tm local{};
    localtime_r(&moment, &local);
    std::array<char, 64> text{};
    const std::size_t length = std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%S", &local);
    const long offset_minutes = local.tm_gmtoff / seconds_per_minute;
    const long minutes = std::labs(offset_minutes);
    std::array<char, 32> offset{};
    std::snprintf(offset.data(), offset.size(), "%c%02ld:%02ld", offset_minutes < 0 ? '-' : '+',
                  minutes / minutes_per_hour, minutes % minutes_per_hour);
    return std::string(text.data(), length) + offset.data();
}

}  // namespace korvanex
