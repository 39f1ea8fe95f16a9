#pragma once
// The root of a UI tree. Screen canvases scale a 1280 x 720 reference layout to the screen, matching
// width and height half and half. World canvases sit in the 3D scene (a tank's health bar) and keep
// facing the camera; their layout unit is `worldUnitsPerPixel` world units.
#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace tb {

class Canvas : public Component {
public:
    enum RenderMode { ScreenSpace = 0, WorldSpace = 1 };
    int renderMode = ScreenSpace;
    int sortingOrder = 0; // higher draws on top and is hit first
    glm::vec2 referenceResolution{1280.0f, 720.0f};
    float matchWidthOrHeight = 0.5f;
    float worldUnitsPerPixel = 0.01f;
    bool faceCamera = true;

    void describe(FieldVisitor& f) override;
    float scaleFactor() const; // screen pixels per layout unit (screen canvases)

    // The screen size in pixels that screen canvases lay out against (set by the app each frame).
    static glm::vec2 screenSize();
    static void setScreenSize(glm::vec2 pixels);
};

} // namespace tb
