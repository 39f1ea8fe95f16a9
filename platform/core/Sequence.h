#pragma once
// Timed sequences: C++20 coroutines owned by a component and resumed once per frame by the runtime.
//
//   Sequence RoundLoop() {
//       co_await WaitSeconds{3.0f};               // game time: frozen while the time scale is 0
//       co_await WaitUntil{[this] { return done(); }}; // polled once per frame, also while paused
//       co_await NextFrame{};
//       co_await OtherSequence();                 // runs a nested sequence to its end
//   }
//   startSequence(RoundLoop());
//
// A sequence runs at once up to its first wait. It ends when it returns, when its owner is destroyed
// or its owner's object is deactivated, when stopped, or when it throws (logged with its owner).
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>

namespace tb {

class Component;

class Sequence {
public:
    enum class WaitKind { None, NextFrame, Seconds, Until, Child };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        double deadline = 0.0;
        std::function<bool()> until;
        std::shared_ptr<bool> childDone;
        std::shared_ptr<bool> done = std::make_shared<bool>(false);
        std::exception_ptr failure; // what ended the sequence early; the runtime logs it

        Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            *done = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Sequence& operator=(Sequence&& o) noexcept;
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence();

    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }
    bool valid() const { return static_cast<bool>(handle_); }

    // Awaiting a sequence from another one runs it as a child to its end.
    struct ChildAwaiter;
    ChildAwaiter operator co_await() &&;

private:
    friend struct ChildAwaiter;
    Handle handle_;
};

struct Sequence::ChildAwaiter {
    Sequence child;
    bool await_ready() const noexcept { return !child.valid(); }
    bool await_suspend(Handle parent); // false: the child ended at once, the parent goes on
    void await_resume() const noexcept {}
};

inline Sequence::ChildAwaiter Sequence::operator co_await() && { return ChildAwaiter{std::move(*this)}; }

// A wait of `seconds` of game time, measured from the moment it is awaited; reusable.
struct WaitSeconds {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

// Polled once per frame (also while the time scale is 0) until it returns true.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Sequence::Handle h);
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Identifies a started sequence, for stopping it.
struct SequenceId {
    long value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(SequenceId, SequenceId) = default;
};

} // namespace tb
