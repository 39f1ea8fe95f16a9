#pragma once
// The root of a UI tree. Screen canvases scale a 1280 x 720 reference layout to the screen, matching
// width and height half and half. World canvases sit in the 3D scene (a tank's health bar) and keep
// facing the camera; their layout unit is `worldUnitsPerPixel` world units.
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Screen.h"
#include "platform/ui/CanvasLayout.h"
#include "platform/ui/RectTransform.h"

namespace tb {

class Canvas : public Component {
public:
    enum RenderMode { ScreenSpace = 0, WorldSpace = 1 };
    int renderMode = ScreenSpace;
    int sortingOrder = 0; // higher draws on top and is hit first
    glm::vec2 referenceResolution = Screen::referenceSize();
    float matchWidthOrHeight = 0.5f;
    float worldUnitsPerPixel = 0.01f;
    bool faceCamera = true;

    void describe(FieldVisitor& f) override;
    float scaleFactor() const; // screen pixels per layout unit (screen canvases)

    // The screen size in pixels that screen canvases lay out against: Screen::size().
    static glm::vec2 screenSize();

    // The scale factor of a screen canvas for a screen size (reference 1280 x 720, match 0.5 by default).
    static float scaleFor(glm::vec2 screen, glm::vec2 reference, float matchWidthOrHeight);

    // True when no ancestor carries a canvas; nested canvases lay out as plain elements of their root.
    bool isRootCanvas() const;
    // A root canvas's own area: the whole screen in layout units (screen canvases) or its
    // RectTransform's size around its pivot (world canvases, in the canvas's local units).
    LayoutRect rootRect() const;
    bool isWorldSpace() const { return renderMode == WorldSpace; }
    // World canvases: canvas units (x right, y down) to world space, turned to the view camera when
    // `faceCamera` and a camera is known.
    glm::mat4 worldModel() const;

    // The view the world canvases face and project through (set by the UI system each frame).
    static void setViewCamera(const glm::vec3& position, const glm::quat& rotation);
    static void setViewProjection(const glm::mat4& viewProjection);
    static bool hasViewProjection();
    static const glm::mat4& viewProjection();
    static void clearView();

    // The root canvases that are enabled on active objects, in draw order (lowest sortingOrder first,
    // then in the order they became enabled).
    static std::vector<Canvas*> activeRootCanvases();

    void onEnable() override;
    void onDisable() override;

    // What the UI system's last pass over this canvas (as a root) left.
    CanvasLayout& layout() { return layout_.value; }

private:
    long enableSerial_ = 0;
    NotCopied<CanvasLayout> layout_;
    // The last scale factor worked out and what from (elements ask for it many times a frame).
    mutable glm::vec2 scaleScreen_{-1.0f}, scaleReference_{-1.0f};
    mutable float scaleMatch_ = -1.0f, scale_ = 1.0f;
};

} // namespace tb
