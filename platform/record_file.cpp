#include "platform/record_file.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
    throw RecordFileUnusable("cannot record into \"" + path + "\": " + reason);
}

struct OpenedRecord {
    int descriptor;
    bool regular_file;
};

OpenedRecord open_record(const std::string& path) {
    // Non-blocking, so that opening a FIFO never waits for a reader.
    const int descriptor =
        open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, created_mode);
    if (descriptor < 0) refuse(path, open_problem(path, errno));
    struct stat status{};
    std::optional<std::string> problem;
    if (fstat(descriptor, &status) != 0) problem = std::strerror(errno);
    else problem = kind_problem(status.st_mode);
    if (!problem && fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0)
        problem = std::strerror(errno);
    if (problem) {
        close(descriptor);
        refuse(path, *problem);
    }
    return {descriptor, S_ISREG(status.st_mode)};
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

// Other programs recording into the same file wait while an entry goes in. A
// file system without locks still gets the entry: losing it would be worse.
class ExclusiveLock {
public:
    explicit ExclusiveLock(int descriptor) : descriptor_(descriptor) {
        while (flock(descriptor_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~ExclusiveLock() { flock(descriptor_, LOCK_UN); }
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

private:
    int descriptor_;
};

}  // namespace

RecordFile::RecordFile(const std::string& path) : path_(path) {
    const OpenedRecord opened = open_record(path);
    descriptor_ = opened.descriptor;
    regular_file_ = opened.regular_file;
}

RecordFile::~RecordFile() { close(descriptor_); }

std::string RecordFile::local_time() { return iso8601_local_time(std::time(nullptr)); }

void RecordFile::write_entry(std::string_view entry) {
    const FileSizeSignalHeld held;
    bool written = false;
    {
        const ExclusiveLock lock(descriptor_);
        written = write_whole(entry);
    }
    if (written) flush_to_disk();
}

bool RecordFile::write_whole(std::string_view entry) {
    while (!entry.empty()) {
        const ssize_t written = write(descriptor_, entry.data(), entry.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            const int error = written < 0 ? errno : EIO;
            keep_failure("cannot write an entry to \"" + path_ + "\"", error);
            return false;
        }
        // Short only at a full disk or the file-size limit; the next write
        // then names the reason.
        entry.remove_prefix(checked_cast<std::size_t>(written));
    }
    return true;
}

// A character device has no disk to flush to.
void RecordFile::flush_to_disk() {
    if (!regular_file_ || fsync(descriptor_) == 0) return;
    const int error = errno;
    keep_failure("cannot flush an entry of \"" + path_ + "\" to the disk", error);
}

void RecordFile::keep_failure(const std::string& what_failed, int error) {
    if (!failure_) failure_ = what_failed + ": " + std::strerror(error);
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
