#pragma once
// The screen the game draws to, in pixels: one size that the cameras, the UI layout and pointer
// input all read. The app sets it from the window (or --size when headless) every frame.
#include <glm/glm.hpp>

namespace tb::Screen {

// The size the interface is laid out for: the default window and the screen canvases' reference.
inline constexpr int kReferenceWidth = 1280;
inline constexpr int kReferenceHeight = 720;
inline glm::vec2 referenceSize() { return {static_cast<float>(kReferenceWidth), static_cast<float>(kReferenceHeight)}; }

glm::vec2 size();
void setSize(glm::vec2 pixels); // at least 1 x 1

} // namespace tb::Screen
