#pragma once
// Feeds the named input from SDL's event queue: keys (by SDL key name, repeats ignored), game
// controllers (opened as they are plugged in; left stick and buttons). Pointer and finger events
// are not handled here: they go to the UI event system.
union SDL_Event;

namespace tb::Input {

// True when the event was input that this module took.
bool handleSdlEvent(const SDL_Event& event);

} // namespace tb::Input
