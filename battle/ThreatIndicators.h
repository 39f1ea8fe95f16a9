#pragma once
// Arrows at the screen's edge for enemies outside the view: every active enemy slot (tanks, the
// truck, the air strike flyers) that the camera does not show gets one arrow on the edge towards
// it, pointing its way. Tanks get a plain arrow, key targets (vehicles that lose the mission: the
// truck, a helicopter, a rocket) a diamond-backed arrow in another colour; a nearer threat has a
// larger arrow. The arrows are this object's children: one active child per arrow shown, nearest
// threats first when there are more threats than arrows.
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace tb {

class Image;
class RectTransform;
class Sprite;

class ThreatIndicators : public Component {
public:
    std::vector<Ref<Image>> arrows; // the pool, children of this object
    // Sprites by edge: up, right, down, left (the arrow points off that edge).
    std::vector<Asset<Sprite>> tankSprites;
    std::vector<Asset<Sprite>> keyTargetSprites;
    glm::vec4 tankColor{1.0f, 0.3f, 0.75f, 1.0f}; // the enemies' pink, as on their health bars
    glm::vec4 keyTargetColor{1.0f, 0.84f, 0.2f, 1.0f};
    float edgeInset = 56.0f; // layout units between the screen's edge and an arrow's centre
    float topInset = 120.0f; // the same at the top, below the pause button and the status bar
    float nearSize = 96.0f;  // arrow size for a threat at nearDistance or closer, layout units
    float farSize = 58.0f;   // and at farDistance or farther
    float nearDistance = 18.0f;
    float farDistance = 60.0f;

    enum Edge { Top = 0, Right = 1, Bottom = 2, Left = 3 };
    struct Placement {
        bool onScreen = true;
        glm::vec2 position{0.0f}; // arrow centre, screen pixels, origin bottom left
        Edge edge = Top;
    };
    // Where the arrow for a threat at screen point `target` (pixels, origin bottom left) goes on a
    // screen of `screen` pixels with the arrows `inset` pixels in from the sides and the bottom and
    // `top` pixels from the top: on the way from the screen's centre to the target.
    static Placement place(glm::vec2 target, glm::vec2 screen, float inset, float top);
    float sizeFor(float distance) const;

    void describe(FieldVisitor& f) override;
    void awake() override;
    void lateUpdate() override; // after the camera has moved this frame

private:
    RectTransform* m_Rect = nullptr;
};

} // namespace tb
