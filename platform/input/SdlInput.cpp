/*
 * Translates one SDL event at a time into the named-input calls and tells the caller whether it
 * was taken.
 */
#include "platform/input/SdlInput.h"

#include <SDL.h>

#include "platform/input/Input.h"

namespace tb::Input {

bool handleSdlEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // A held key's repeats still count as taken, but they make no second down edge for
        // getKeyDown.
        if (e.key.repeat) return true;
        keyEvent(SDL_GetKeyName(e.key.keysym.sym), e.type == SDL_KEYDOWN);
        return true;
    case SDL_CONTROLLERDEVICEADDED: SDL_GameControllerOpen(e.cdevice.which); return true;
    case SDL_CONTROLLERAXISMOTION: gamepadAxis(e.caxis.axis, static_cast<float>(e.caxis.value) / 32767.0f); return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        gamepadButton(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN); // SDL's A is the south button
        return true;
    default: return false;
    }
}

} // namespace tb::Input
