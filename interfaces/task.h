#pragma once
// A step of the dialogue that may wait: a coroutine that starts when it is
// awaited, hands its result (or what it threw) to the one that awaits it, and
// goes on there at once when it ends. The program as a whole is a Task too,
// which a front end starts and then resumes through its Device, from its own
// loop or its own events, until the Task is done. Destroying a Task destroys
// its frame and, through the Task each frame awaits, every frame below it:
// a program that is never resumed again leaves nothing behind.

#include <exception>
#include <optional>
#include <utility>

#if __has_include(<coroutine>)
#include <coroutine>
namespace korvanex::coroutine {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
}  // namespace korvanex::coroutine
#else
// Emscripten's C++ library has them only under their first name.
#include <experimental/coroutine>
namespace korvanex::coroutine {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
}  // namespace korvanex::coroutine
#endif

namespace korvanex {

template <typename T>
class Task;

namespace task_detail {

// The frame's result as it stands: not yet there, the value, or the fault.
// An optional and a pointer, not a variant, whose visits cost each type of
// result more code.
template <typename T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr fault;

    template <typename Value>
    void return_value(Value&& given) {
        value.emplace(std::forward<Value>(given));
    }
    T take() {
        if (fault) std::rethrow_exception(fault);
        return std::move(value.value());
    }
    void fail(std::exception_ptr thrown) { fault = std::move(thrown); }
};

template <>
struct Outcome<void> {
    std::exception_ptr fault;

    void return_void() {}
    void take() const {
        if (fault) std::rethrow_exception(fault);
    }
    void fail(std::exception_ptr thrown) { fault = std::move(thrown); }
};

template <typename T>
struct Promise : Outcome<T> {
    coroutine::coroutine_handle<> awaiting;  // none for the program itself

    Task<T> get_return_object() noexcept;
    coroutine::suspend_always initial_suspend() const noexcept { return {}; }

    struct GoOnWhereAwaited {
        bool await_ready() const noexcept { return false; }
        coroutine::coroutine_handle<> await_suspend(coroutine::coroutine_handle<Promise> ended) const noexcept {
            const coroutine::coroutine_handle<> next = ended.promise().awaiting;
            return next ? next : coroutine::noop_coroutine();
        }
        void await_resume() const noexcept {}
    };
    GoOnWhereAwaited final_suspend() const noexcept { return {}; }
    void unhandled_exception() noexcept { this->fail(std::current_exception()); }
};

}  // namespace task_detail

template <typename T = void>
class [[nodiscard]] Task {
public:
    using promise_type = task_detail::Promise<T>;

    Task(Task&& other) noexcept : frame_(std::exchange(other.frame_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            destroy();
            frame_ = std::exchange(other.frame_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { destroy(); }

    // Awaited by another step: this one runs now, and the awaiting one goes
    // on with its result once it ends.
    bool await_ready() const noexcept { return false; }
    coroutine::coroutine_handle<> await_suspend(coroutine::coroutine_handle<> awaiting) noexcept {
        frame_.promise().awaiting = awaiting;
        return frame_;
    }
    T await_resume() const { return frame_.promise().take(); }

    // The front end's side, for the program itself: runs it to its first
    // wait; once it is done, its result, or what it threw is thrown again.
    void start() { frame_.resume(); }
    bool done() const noexcept { return frame_.done(); }
    T result() const { return frame_.promise().take(); }

private:
    friend promise_type;
    explicit Task(coroutine::coroutine_handle<promise_type> frame) noexcept : frame_(frame) {}
    void destroy() noexcept {
        if (frame_) frame_.destroy();
    }

    coroutine::coroutine_handle<promise_type> frame_;
};

template <typename T>
Task<T> task_detail::Promise<T>::get_return_object() noexcept {
    return Task<T>(coroutine::coroutine_handle<Promise>::from_promise(*this));
}

}  // namespace korvanex
