/*
 * Passes quit requests to the runtime, if one exists, and keeps one paused flag whose event is
 * raised only when it changes.
 */
#include "platform/app/Application.h"

#include "platform/core/ErrorBoundary.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace tb {
namespace {
bool g_paused = false;
}

void Application::quit() {
    if (Runtime::exists()) Runtime::current().requestQuit();
}

Event<bool>& Application::pauseChanged() {
    static Event<bool> event;
    return event;
}

bool Application::isPaused() { return g_paused; }

void Application::setPaused(bool paused) {
    if (paused == g_paused) return;
    g_paused = paused;
    // The flag is already updated, and a failing handler is logged instead of breaking the event
    // pump.
    try {
        pauseChanged().raise(paused);
    } catch (...) {
        Log::error(std::string("a handler of the pause change failed: ") + exceptionMessage(std::current_exception()));
    }
}

} // namespace tb
