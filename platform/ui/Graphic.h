#pragma once
// Elements that draw: images and text labels. `raycastTarget` makes them catch pointers.
#include <string>

#include <glm/glm.hpp>

#include "platform/core/Asset.h"
#include "platform/core/Component.h"

namespace tb {

class Sprite; // a picture loaded from Sprites/NAME.png

class Graphic : public Component {
public:
    glm::vec4 color{1.0f};
    bool raycastTarget = true;
    void describe(FieldVisitor& f) override;
};

class Image : public Graphic {
public:
    enum FillMethod { Simple = 0, Horizontal = 1, Radial360 = 2 };
    Asset<Sprite> sprite;   // none: a plain colour
    float cornerRadius = 0; // layout units
    int fillMethod = Simple;
    float fillAmount = 1.0f;
    void describe(FieldVisitor& f) override;
};

class Text : public Graphic {
public:
    enum Alignment { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
    std::string text;
    int fontSize = 24;     // layout units
    int alignment = MiddleCenter;
    bool wrap = true;
    bool richText = true;  // <color=#RRGGBB>...</color>
    bool bold = false;
    Text() { raycastTarget = false; }
    void describe(FieldVisitor& f) override;
    void dumpObjectExtras(nlohmann::json& object) const override; // "text"
};

} // namespace tb
