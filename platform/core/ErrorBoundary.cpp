#include "platform/core/ErrorBoundary.h"

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace tb {
namespace {

constexpr std::size_t kMessageBytes = 400;

// "Path/To/Object#Type", as scene dumps and references name a component.
std::string nameOf(const Component& c) { return c.gameObject().path() + "#" + c.typeName(); }

} // namespace

std::string exceptionMessage(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
        return "no exception";
    } catch (const std::exception& e) {
        return shortened(e.what(), kMessageBytes);
    } catch (...) {
        return "an exception that is not a std::exception";
    }
}

void componentFailed(Component& component, std::string_view step, const std::exception_ptr& error) noexcept {
    try {
        const bool disabling = !component.destroying_;
        Log::error(nameOf(component) + " failed in " + std::string(step) + ": " + exceptionMessage(error) +
                   (disabling ? "; the component is disabled" : ""));
        // Disabling runs onDisable, itself guarded: a second failure is logged and goes no further.
        if (disabling) component.setEnabled(false);
    } catch (...) {
        // Out of memory while reporting: nothing more can be said, and the frame still goes on.
    }
}

void sequenceFailed(const Component* owner, const std::exception_ptr& error) noexcept {
    try {
        std::string who = owner ? nameOf(*owner) : std::string("a component that is gone");
        Log::error("timed sequence of " + who + " failed: " + exceptionMessage(error) + "; the sequence ends");
    } catch (...) {}
}

} // namespace tb
