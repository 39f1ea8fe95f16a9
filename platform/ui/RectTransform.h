#pragma once
// The layout rectangle of a UI element, relative to its parent's rectangle (the canvas at the top).
// Layout units are the canvas's reference pixels (1280 x 720 scaled to the screen); +y is up.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace tb {

class Canvas;
class GameObject;

// A rectangle in a canvas's layout space: layout units, origin bottom left of the root canvas, +y up.
struct LayoutRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
};

struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0; // screen pixels, origin top left
    bool contains(glm::vec2 pointTopLeft) const {
        return pointTopLeft.x >= x && pointTopLeft.x <= x + width && pointTopLeft.y >= y &&
               pointTopLeft.y <= y + height;
    }
};

class RectTransform : public Component {
public:
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 anchoredPosition{0.0f}; // pivot's offset from the anchors' reference point
    glm::vec2 sizeDelta{100.0f};      // size beyond the anchors' span

    void describe(FieldVisitor& f) override;
    void dumpObjectExtras(nlohmann::json& object) const override; // "screenRect"

    // Size in layout units (what the Parts call width and height).
    glm::vec2 size() const;
    float width() const { return size().x; }
    // Where the element is on the screen, in pixels.
    ScreenRect screenRect() const;
    // The pivot's position on the screen, pixels, origin bottom left (+y up), as pointer events report.
    glm::vec2 screenPosition() const;
    Canvas* canvas() const;
    // Screen pixels per layout unit (the canvas scale factor).
    float scaleFactor() const;

    // This element's rectangle in its root canvas's layout space.
    LayoutRect layoutRect() const;
    // This element's rectangle inside a parent rectangle of the same space.
    LayoutRect rectIn(const LayoutRect& parent) const;
    // The layout rectangle of any object: a root canvas's own area, a RectTransform's rectangle, or
    // (for a plain object between UI elements) its parent's rectangle.
    static LayoutRect layoutRectOf(const GameObject& object);
    // Layout rectangle to screen pixels (origin top left) for an element of `canvas` (none: scale 1).
    static ScreenRect toScreen(const Canvas* canvas, const LayoutRect& rect);
    // The same for a screen canvas of that scale factor on a screen of that size.
    static ScreenRect toScreen(float scale, glm::vec2 screen, const LayoutRect& rect);

private:
    // What this element's rectangle is computed from: the topmost canvas above it (or on it) and
    // the RectTransforms from below that canvas down to this one. Game code reads a few elements'
    // rectangles every frame (the stick's ring), and finding these again is most of the cost.
    struct Chain {
        const GameObject* root = nullptr; // the scene root of the tree it was found in
        std::uint64_t rootStamp = 0;      // that tree's structure then
        Canvas* top = nullptr;            // none: the rectangles start from an empty one at the root
        std::vector<const RectTransform*> links;
    };
    // Kept while the tree this element lies in keeps its structure.
    const Chain& chain() const;
    mutable NotCopied<Chain> chain_;
};

} // namespace tb
