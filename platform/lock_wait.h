#pragma once
// How the record file waits while another program holds its lock, or while
// a device takes no more of an entry (a terminal whose reader has stopped
// reading): the front end goes on watching its keyboard and its signals
// meanwhile, so that the wait never freezes the program.

#include <chrono>
#include <string_view>

namespace korvanex {

class LockWait {
public:
    virtual ~LockWait() = default;

    // Called again and again while another program holds the lock of the
    // record at `path`, `waited` after the wait began; each call waits a
    // short while, or less when something happens. False: the wait is to be
    // given up (the break key). A signal that ends the program is thrown.
    virtual bool wait_for_lock(std::string_view path, std::chrono::steady_clock::duration waited) = 0;
    // The same while the record at `path` takes no more of an entry for now.
    virtual bool wait_for_write(std::string_view path, std::chrono::steady_clock::duration waited) = 0;

    // The wait is over, however it ended.
    virtual void lock_wait_ended() noexcept = 0;
};

}  // namespace korvanex
