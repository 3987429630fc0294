#pragma once
// The case record in a file. The file is opened once, before the terminal is
// taken, in append mode and created if missing; it is never truncated or
// replaced. Each entry goes in with one write under an exclusive lock, so that
// two programs recording into the same file never mix their entries, and is
// flushed to the disk before write_entry returns. Every entry begins on a
// line of its own, whatever the file ends with.

#include <chrono>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "interfaces/record_sink.h"
#include "platform/lock_wait.h"

namespace korvanex {

// The file cannot take the record; the message is one line for standard
// error, naming the file and the reason.
struct RecordFileUnusable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class RecordFile final : public RecordSink {
public:
    // Only a regular file or a character device (such as /dev/null) other
    // than the program's own terminal is taken.
    explicit RecordFile(const std::string& path);  // throws RecordFileUnusable
    ~RecordFile() override;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    std::string local_time() override;
    void write_entry(std::string_view entry) override;

    // Without a wait (null, the default) another program's lock, or a device
    // that takes no more for now, is waited for without a limit; with one,
    // the wait can be given up or ended.
    void wait_for_locks_with(LockWait* wait) { lock_wait_ = wait; }

    // The first write or flush that failed, or the file's loss from its path,
    // as one line for standard error; none while every entry has gone in.
    const std::optional<std::string>& failure() const { return failure_; }

    // A run that never starts leaves no trace: a file this run created and
    // left empty is removed again.
    void remove_if_created_empty();

private:
    bool lock();
    std::string_view line_break_before_entry() const;
    bool write_whole(std::string_view entry);
    bool wait_until_writable(std::chrono::steady_clock::duration waited);
    void flush_to_disk();
    void check_still_at_path();
    void keep_failure(const std::string& failure);
    void keep_failure(const std::string& what_failed, int error);

    std::string path_;
    int descriptor_ = -1;
    int reader_ = -1;  // the same file for reading its last byte; -1 where it may not be read
    bool regular_file_ = false;
    std::optional<std::string> created_;  // the file this run created, by a name that is no link
    dev_t device_ = 0;
    ino_t inode_ = 0;
    LockWait* lock_wait_ = nullptr;
    std::optional<std::string> failure_;
};

// A moment as local time in ISO 8601 with its UTC offset, as the TZ rules
// in force give it: "2026-12-22T14:05:09+01:00".
std::string iso8601_local_time(std::time_t moment);

}  // namespace korvanex
