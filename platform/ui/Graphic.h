#pragma once
// Elements that draw: images and text labels. `raycastTarget` makes them catch pointers.
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/LabelQuads.h"

namespace tb {

class Sprite; // a picture loaded from Sprites/NAME.png (platform/ui/Sprite.h)
struct TextLayoutResult;

class Graphic : public Component {
public:
    glm::vec4 color{1.0f};
    bool raycastTarget = true;
    void describe(FieldVisitor& f) override;

    // Run-time state set by widgets, not authored: the tint of the selectable that targets this
    // graphic (multiplied with `color`) and whether a toggle hides it as its check mark.
    glm::vec4 stateTint{1.0f};
    bool hiddenByToggle = false;
    glm::vec4 drawColor() const { return color * stateTint; }
    bool visible() const { return isActiveAndEnabled() && !hiddenByToggle; }
};

class Image : public Graphic {
public:
    enum FillMethod { Simple = 0, Horizontal = 1, Radial360 = 2 };
    Asset<Sprite> sprite;   // none: a plain colour
    float cornerRadius = 0; // layout units
    int fillMethod = Simple;
    float fillAmount = 1.0f;
    bool preserveAspect = false; // draw the sprite at its own aspect ratio, centred in the rectangle
    void describe(FieldVisitor& f) override;
};

class Text : public Graphic {
public:
    enum Alignment {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight
    };
    std::string text;
    int fontSize = 24; // layout units
    int alignment = MiddleCenter;
    bool wrap = true;
    bool richText = true; // <color=#RRGGBB>...</color>
    bool bold = false;
    Text() { raycastTarget = false; }
    void describe(FieldVisitor& f) override;
    void dumpObjectExtras(nlohmann::json& object) const override; // "text"

    // The characters set in a box of `boxSize` layout units (kept until text or settings change).
    const TextLayoutResult& layout(glm::vec2 boxSize) const;
    // Moves on whenever layout() sets the characters anew.
    std::uint64_t layoutSerial() const;
    // The glyph quads the UI pass last drew for this label.
    LabelQuads& drawnQuads() { return quads_.value; }

private:
    struct LayoutCache;
    LayoutCache& layoutCache() const;
    NotCopied<std::shared_ptr<LayoutCache>> cache_;
    NotCopied<LabelQuads> quads_;
};

} // namespace tb
