#pragma once
// Stepped routines on C++20 coroutines. A member function returning Routine suspends with
//
//   co_await NextFrame{};          resume in the next frame, after all Updates
//   co_await WaitSeconds{s};       resume at the first frame whose scaled time reaches now + s
//   co_await WaitRealSeconds{s};   the same on the real clock (ignores the time scale)
//   co_await EndOfFrame{};         resume at the end of this frame, after rendering
//   co_await OtherRoutine();       run it nested at once; resume when it ends
//
// A routine is started with Component::StartRoutine, runs at once up to its first wait, and
// belongs to that component: it ends when the component's object is deactivated or destroyed,
// or when stopped. Every wait, even of 0 s, resumes in a later frame than the one it began in.
// An exception that escapes a nested routine is rethrown into the routine that awaited it; one
// that escapes the outermost routine is logged and ends it.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

struct RoutineId {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    bool Valid() const { return slot != 0; }
    friend bool operator==(const RoutineId&, const RoutineId&) = default;
};

enum class WaitKind : std::uint8_t { NextFrame, ScaledSeconds, RealSeconds, EndOfFrame };

class Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept {
            auto cont = h.promise().continuation;
            return cont ? cont : std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };

    struct promise_type {
        std::coroutine_handle<> continuation;  // the routine awaiting this one, if nested
        std::exception_ptr exception;
        std::uint32_t slot = 0;  // the scheduler entry of the outermost routine

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    bool Done() const { return !handle_ || handle_.done(); }

    // Awaiting a routine runs it nested.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
        handle_.promise().continuation = parent;
        handle_.promise().slot = parent.promise().slot;
        return handle_;
    }
    void await_resume() {
        if (handle_ && handle_.promise().exception) std::rethrow_exception(handle_.promise().exception);
    }

    // For the scheduler: take over the coroutine frame.
    Handle Release() { return std::exchange(handle_, {}); }

  private:
    explicit Routine(Handle h) : handle_(h) {}
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

namespace detail {
// Registers the suspended leaf `h` of the routine in `slot` as waiting.
void SuspendRoutine(std::uint32_t slot, WaitKind kind, double seconds, std::coroutine_handle<> h);

template <WaitKind K>
struct WaitAwaiter {
    double seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { SuspendRoutine(h.promise().slot, K, seconds, h); }
    void await_resume() const noexcept {}
};
}  // namespace detail

struct NextFrame : detail::WaitAwaiter<WaitKind::NextFrame> {};
struct EndOfFrame : detail::WaitAwaiter<WaitKind::EndOfFrame> {};
struct WaitSeconds : detail::WaitAwaiter<WaitKind::ScaledSeconds> {
    explicit WaitSeconds(double s) { seconds = s; }
};
struct WaitRealSeconds : detail::WaitAwaiter<WaitKind::RealSeconds> {
    explicit WaitRealSeconds(double s) { seconds = s; }
};

}  // namespace engine
