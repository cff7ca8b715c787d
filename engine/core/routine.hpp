#pragma once
// Delayed routines as C++20 coroutines. A script writes
//     Routine blink() { while (true) { co_await WaitSeconds{0.5f}; toggle(); } }
// and starts it with startRoutine(blink()). The engine owns the coroutine frame; the routine is
// destroyed when it ends, when it is stopped, or when its owner becomes inactive or is destroyed.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>

#include "engine/core/object.hpp"

namespace eng {

class Component;

enum class WaitKind { None, GameSeconds, RealSeconds, Frame, EndOfFrame, FixedStep, Child };

struct RoutineState;

class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }
    bool valid() const { return static_cast<bool>(h_); }

    // co_await on a Routine starts it as a child of the awaiting routine (same owner) and resumes
    // the parent when the child ends.
    struct ChildAwaiter {
        Routine* child;
        bool await_ready() const noexcept { return false; }
        bool await_suspend(Handle parent);
        void await_resume() const noexcept {}
    };
    ChildAwaiter operator co_await() && { return ChildAwaiter{this}; }
    ChildAwaiter operator co_await() & { return ChildAwaiter{this}; }

private:
    Handle h_;
};

struct RoutineState {
    Routine::Handle handle;
    Ref<Component> owner;
    std::uint64_t id = 0;
    WaitKind wait = WaitKind::None;
    double resumeAt = 0;           // game or real seconds, for timed waits
    std::int64_t waitFrame = 0;    // frame in which the wait began (a wait lasts at least a frame)
    std::uint64_t waitSeq = 0;     // when the wait began, across every kind: the resume order
    bool running = false;
    bool stopped = false;
    bool done = false;
    std::shared_ptr<RoutineState> parent;  // resumed when this one ends

    // The scheduler's bookkeeping while the routine is live (started, neither ended nor stopped):
    // it holds the state through `self`, and links it into its owner's list in start order.
    std::shared_ptr<RoutineState> self;
    RoutineState* ownerPrev = nullptr;
    RoutineState* ownerNext = nullptr;
    const Component* ownerKey = nullptr;
};

// A handle to a started routine; empty once it ended or was stopped.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> s) : state_(std::move(s)) {}
    bool running() const {
        auto s = state_.lock();
        return s && !s->done && !s->stopped;
    }
    std::shared_ptr<RoutineState> state() const { return state_.lock(); }

private:
    std::weak_ptr<RoutineState> state_;
};

namespace detail {
// Implemented by the engine's scheduler.
void scheduleWait(Routine::Handle h, WaitKind kind, double seconds);
bool startChild(Routine::Handle parent, Routine& child);
}  // namespace detail

// Waits, in the order the frame resumes them (see docs/engine.md).
struct WaitSeconds {  // game time: stands still while the time scale is 0
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::scheduleWait(h, WaitKind::GameSeconds, seconds); }
    void await_resume() const noexcept {}
};
struct WaitRealSeconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::scheduleWait(h, WaitKind::RealSeconds, seconds); }
    void await_resume() const noexcept {}
};
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::scheduleWait(h, WaitKind::Frame, 0); }
    void await_resume() const noexcept {}
};
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::scheduleWait(h, WaitKind::EndOfFrame, 0); }
    void await_resume() const noexcept {}
};
struct NextFixedStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::scheduleWait(h, WaitKind::FixedStep, 0); }
    void await_resume() const noexcept {}
};

inline bool Routine::ChildAwaiter::await_suspend(Handle parent) { return detail::startChild(parent, *child); }

}  // namespace eng
