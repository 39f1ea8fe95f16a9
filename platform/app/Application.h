#pragma once
// The application as the game sees it: quitting, and the paused notification raised when the
// window loses focus or is minimised (true) and when it comes back (false).
#include "platform/core/Event.h"

namespace tb {

class Application {
public:
    static void quit();
    static Event<bool>& pauseChanged();
    static bool isPaused();
    // Called by the program's event pump.
    static void setPaused(bool paused);
};

} // namespace tb
