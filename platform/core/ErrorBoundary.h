#pragma once
// The error boundary around the game's code. An exception from a component's life step, pointer
// handler, trigger contact or dump is logged as one error line naming the object path, the
// component type and the step ("Canvas/Dialog#LevelDailogManager failed in start: ..."), the
// component is disabled (a handler's event is dropped) and the frame goes on. A timed sequence
// that fails is logged the same way and ends; its owner stays enabled.
#include <exception>
#include <string>
#include <string_view>

namespace tb {

class Component;

// The message of an exception, on one line and cut to a readable length.
std::string exceptionMessage(const std::exception_ptr& error);

// Logs `error` as the failure of `component` in `step` and disables the component.
void componentFailed(Component& component, std::string_view step, const std::exception_ptr& error) noexcept;

// Logs `error` as the failure of a timed sequence owned by `owner` (none when it is gone).
void sequenceFailed(const Component* owner, const std::exception_ptr& error) noexcept;

// Runs `call`, one step of `component`; an exception goes to componentFailed. False when it failed.
template <class F>
bool guardStep(Component& component, std::string_view step, F&& call) noexcept {
    try {
        call();
        return true;
    } catch (...) {
        componentFailed(component, step, std::current_exception());
        return false;
    }
}

} // namespace tb
