/*
 * Hands the fields of graphics, images and labels to a FieldVisitor, and sets a label's characters
 * when they are asked for. A label keeps its last layout beside the inputs it was made from, and
 * layout() returns the same result while those still match. Each new setting moves a serial on, by
 * which LabelQuads tells that its glyphs are out of date.
 */
#include "platform/ui/Graphic.h"

#include <nlohmann/json.hpp>

#include "platform/ui/CanvasLayout.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/TextLayout.h"

namespace tb {

void Graphic::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("color", color);
    f.field("raycastTarget", raycastTarget);
}

void Image::describe(FieldVisitor& f) {
    Graphic::describe(f);
    f.field("sprite", sprite);
    f.field("cornerRadius", cornerRadius);
    f.field("fillMethod", fillMethod);
    f.field("fillAmount", fillAmount);
    f.field("preserveAspect", preserveAspect);
}

void Text::describe(FieldVisitor& f) {
    Graphic::describe(f);
    f.field("text", text);
    f.field("fontSize", fontSize);
    f.field("alignment", alignment);
    f.field("wrap", wrap);
    f.field("richText", richText);
    f.field("bold", bold);
}

void Text::dumpObjectExtras(nlohmann::json& object) const { object["text"] = text; }

struct Text::LayoutCache {
    std::string text;
    int fontSize = 0, alignment = 0;
    bool wrap = false, richText = false, bold = false;
    // Differs from any box of zero or positive size, so a fresh cache misses even if the other
    // fields happen to match.
    glm::vec2 box{-1.0f};
    TextLayoutResult result;
    std::uint64_t serial = 0;
};

Text::LayoutCache& Text::layoutCache() const {
    auto& cache = const_cast<std::shared_ptr<LayoutCache>&>(cache_.value);
    if (!cache) cache = std::make_shared<LayoutCache>();
    return *cache;
}

std::uint64_t Text::layoutSerial() const { return layoutCache().serial; }

// The reference is to the cache's own result, which the next call with another text, setting or
// box overwrites. Colour is not compared, as LabelQuads works it out at every draw.
const TextLayoutResult& Text::layout(glm::vec2 boxSize) const {
    LayoutCache& c = layoutCache();
    if (c.text != text || c.fontSize != fontSize || c.alignment != alignment || c.wrap != wrap ||
        c.richText != richText || c.bold != bold || c.box != boxSize) {
        c.text = text;
        c.fontSize = fontSize;
        c.alignment = alignment;
        c.wrap = wrap;
        c.richText = richText;
        c.bold = bold;
        c.box = boxSize;
        ++uiLayoutCounts().textLayouts;
        TextLayoutSettings settings;
        settings.fontSize = static_cast<float>(fontSize);
        settings.bold = bold;
        settings.wrap = wrap;
        settings.alignment = alignment;
        settings.boxSize = boxSize;
        c.result = layoutText(parseRichText(text, richText), settings);
        ++c.serial;
    }
    return c.result;
}

} // namespace tb
