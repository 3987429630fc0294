#pragma once
// What the console needs from the machine it runs on: a place to show the
// grid, a keyboard, a clock and a bell. The terminal front end, the web page
// and the scripted test double are its implementations.
//
// The program waits in two ways only, each an awaited call: for the next key
// (co_await device.key()) and for the time of a pause (co_await
// device.pause(d)). Awaiting suspends the program's coroutines; the front end
// resumes them when the key, or the time, comes, from its own loop or its
// own events, and the program runs on to its next wait.

#include <chrono>
#include <cstdint>
#include <exception>
#include <optional>
#include <utility>

#include "interfaces/key.h"
#include "interfaces/task.h"

namespace korvanex {

class Screen;

// What the question now asked takes: a number, the menu's choice (an item's
// number, or END) or any text.
enum class AnswerKind : std::uint8_t { number, menu_choice, text };

class Device {
public:
    Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
    virtual ~Device() = default;

    // Shows the grid, its border and its cursor as they stand now. The console
    // calls it before it waits (for a key or a pause) and at the end of the run.
    virtual void present(const Screen& screen) = 0;

    // The break key is not a key. A front end reads its input as it arrives,
    // whatever the program is doing (waiting for a key, pausing, drawing),
    // into a type-ahead of its own, and notes a break the moment it arrives,
    // however many keys were typed ahead of it. The break is never queued as
    // a key: while one is noted, a wait for a key ends at once without one,
    // with keys still typed ahead. The console asks before it takes each key,
    // so a break pressed behind typed-ahead keys ends the program before any
    // of them is read. True once for a press, or for several before the
    // console asked.
    virtual bool take_break() = 0;

    virtual void beep() = 0;

    // Told as each question is asked, before its answer is read, so that a
    // front end may offer a fitting keyboard (a page's number pad on a
    // tablet). A front end with no use for it leaves it as it is.
    virtual void asking(AnswerKind /*kind*/) {}

    // co_await key(): the next key. Empty when the wait ended without a key
    // (the break key, for example); the caller tests take_break again.
    struct KeyWait {
        Device& device;
        bool await_ready() const noexcept { return false; }
        void await_suspend(coroutine::coroutine_handle<> program) const { device.suspend(program, Awaited::key); }
        std::optional<Key> await_resume() const { return device.woken_with_key(); }
    };
    KeyWait key() { return {*this}; }

    // co_await pause(d): waits without taking keys. Keys typed meanwhile stay
    // typed ahead (a front end still reads them in as they arrive, so that a
    // break among them is noted and each key is told apart by when it came).
    struct PauseWait {
        Device& device;
        std::chrono::microseconds duration;
        bool await_ready() const noexcept { return false; }
        void await_suspend(coroutine::coroutine_handle<> program) const {
            device.pause_length_ = duration;
            device.suspend(program, Awaited::pause);
        }
        void await_resume() const { device.woken_with_key(); }
    };
    PauseWait pause(std::chrono::microseconds duration) { return {*this, duration}; }

protected:
    enum class Awaited : std::uint8_t { nothing, key, pause };

    // What the suspended program waits for; nothing while it runs, before it
    // starts and once it is done.
    Awaited awaited() const noexcept { return awaited_; }
    std::chrono::microseconds pause_length() const noexcept { return pause_length_; }

    // Told as the program begins a wait, once it is suspended: a front end
    // that is driven by events asks for them here. It must not resume the
    // program from here, only from its loop or a later event.
    virtual void waiting() {}

    // Each resumes the program, which runs on to its next wait or to its
    // end, and then returns. A wait not now awaited is left as it is.
    void resume_with_key(std::optional<Key> key) {
        if (awaited_ != Awaited::key) return;
        key_ = key;
        resume();
    }
    void resume_after_pause() {
        if (awaited_ == Awaited::pause) resume();
    }
    // The wait, of either kind, ends by throwing the failure in the program
    // (a signal that ends it, from a front end's loop).
    void resume_with_failure(std::exception_ptr failure) {
        if (awaited_ == Awaited::nothing) return;
        failure_ = std::move(failure);
        resume();
    }

private:
    void suspend(coroutine::coroutine_handle<> program, Awaited awaited) {
        program_ = program;
        awaited_ = awaited;
        waiting();
    }
    void resume() {
        awaited_ = Awaited::nothing;
        std::exchange(program_, {}).resume();
    }
    std::optional<Key> woken_with_key() {
        if (failure_) std::rethrow_exception(std::exchange(failure_, {}));
        return std::exchange(key_, std::nullopt);
    }

    coroutine::coroutine_handle<> program_;
    Awaited awaited_ = Awaited::nothing;
    std::chrono::microseconds pause_length_{};
    std::optional<Key> key_;
    std::exception_ptr failure_;
};

}  // namespace korvanex
