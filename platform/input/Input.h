#pragma once
// Named input for non-touch play. Axes "Horizontal1" and "Vertical1": A/D and W/S, the arrow keys, a
// gamepad's left stick (and a scripted value). Button "Fire1": Space or a gamepad's south button.
// Down and up are true for the one frame in which the change happened.
#include <string>

namespace tb {

namespace Input {

float getAxis(const std::string& name);  // -1..1; unknown names read 0
bool getButton(const std::string& name); // held
bool getButtonDown(const std::string& name);
bool getButtonUp(const std::string& name);
bool getKey(const std::string& sdlKeyName); // "Escape", "Space", "A", "Left", ...
bool getKeyDown(const std::string& sdlKeyName);
// Gamepad buttons by SDL's game-controller numbering (0 south, 1 east, 4 back, 9/10 shoulders,
// 13/14 d-pad left/right): pressed in this frame.
bool getGamepadButtonDown(int button);

// Feeding, from the app's event pump or an input script (main thread).
void keyEvent(const std::string& sdlKeyName, bool down);
void gamepadAxis(int axis, float value);                    // 0 left x, 1 left y (SDL convention: +y down)
void gamepadButton(int button, bool down);                  // 0 south
void setScriptedAxis(const std::string& name, float value); // holds until changed
// Called once at the start of each frame, before game code runs: turns this frame's changes into
// down/up edges.
void beginFrame();
void reset();

} // namespace Input
} // namespace tb
