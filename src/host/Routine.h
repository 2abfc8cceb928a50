/*
 * Lets a coroutine tell the runtime when it wants to be resumed. The awaiters write their kind of
 * wait into the coroutine's promise and suspend; they schedule nothing, so whoever holds the
 * handle has to read the promise and call resume. A Routine owns the coroutine frame until
 * release() hands it over.
 */
#pragma once
// Timed routines as C++20 coroutines: `co_await Wait(1.0f)`, `co_await EndOfFrame()`,
// `co_await NextFrame()`. They run on game time on the main thread.
#include <coroutine>
#include <exception>
#include <memory>

namespace host {

enum class RoutineWait { None, Seconds, EndOfFrame, NextFrame, Done };

class Routine {
public:
    struct promise_type {
        RoutineWait wait = RoutineWait::None;
        double resumeAt = 0.0;
        float seconds = 0.0f;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        // The body doesn't run on creation; its first part runs when the handle is first resumed,
        // which StartRoutine does through Advance.
        std::suspend_always initial_suspend() noexcept { return {}; }
        // Suspending at the end keeps the frame alive, so the runtime can still read Done from the
        // promise and destroy the handle itself.
        std::suspend_always final_suspend() noexcept {
            wait = RoutineWait::Done;
            return {};
        }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = o.handle_;
            o.handle_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    // After this the destructor destroys nothing; the caller must destroy the handle.
    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    Handle handle_;
};

struct Wait {
    explicit Wait(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = RoutineWait::Seconds;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = RoutineWait::EndOfFrame; }
    void await_resume() const noexcept {}
};
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = RoutineWait::NextFrame; }
    void await_resume() const noexcept {}
};

// Handle to a started routine, for StopCoroutine.
struct RoutineId {
    // StartRoutine returns 0 for an empty Routine; real ids count from 1.
    unsigned long long value = 0;
    explicit operator bool() const { return value != 0; }
};

}  // namespace host
