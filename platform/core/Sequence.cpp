/*
 * Suspending a sequence records in its promise what it waits for: a child's done flag, a game-time
 * deadline, a condition or the current frame count.
 */
#include "platform/core/Sequence.h"

#include "platform/core/Runtime.h"

namespace tb {

void Sequence::promise_type::unhandled_exception() { failure = std::current_exception(); }

// Frees the frame held so far and empties the source, so each coroutine frame is destroyed once.
Sequence& Sequence::operator=(Sequence&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = {};
    }
    return *this;
}

Sequence::~Sequence() {
    if (handle_) handle_.destroy();
}

bool Sequence::ChildAwaiter::await_suspend(Handle parent) {
    auto& p = parent.promise();
    // The flag is taken before the child is moved to the runtime. If it is already set on return,
    // the result is false and the parent continues without suspending.
    auto done = child.handle_.promise().done;
    p.wait = WaitKind::Child;
    p.childDone = done;
    Runtime::current().registerSequenceChild(parent, std::move(child));
    return !*done;
}

void WaitSeconds::await_suspend(Sequence::Handle h) const {
    auto& p = h.promise();
    p.wait = Sequence::WaitKind::Seconds;
    p.deadline = Runtime::current().time().time + seconds;
}

void WaitUntil::await_suspend(Sequence::Handle h) {
    auto& p = h.promise();
    p.wait = Sequence::WaitKind::Until;
    p.until = condition;
}

void NextFrame::await_suspend(Sequence::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = Sequence::WaitKind::NextFrame;
    p.deadline = static_cast<double>(Runtime::current().time().frameCount);
}

} // namespace tb
