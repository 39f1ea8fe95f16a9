/*
 * Turns pointer events into widget state: presses are counted and shown as a tint, clicks raise a
 * button's event or flip a toggle, and drags become slider values. The notifying setters store the
 * value, update the graphics and only then raise onValueChanged, and only if the value differs.
 * Enabled widgets also keep themselves in one shared list, through which the UI system refreshes
 * their visuals.
 */
#include "platform/ui/Selectable.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"

namespace tb {

// ---- Selectable ----

void Selectable::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("interactable", interactable);
    f.field("targetGraphic", targetGraphic);
    f.field("normalColor", normalColor);
    f.field("pressedColor", pressedColor);
    f.field("disabledColor", disabledColor);
}

glm::vec4 Selectable::currentTint() const {
    if (!interactable) return disabledColor;
    return pressed() ? pressedColor : normalColor;
}

void Selectable::applyTint() {
    if (targetGraphic) targetGraphic->stateTint = currentTint();
}

void Selectable::onPointerDown(PointerEventData&) {
    // Counted rather than flagged, so with two fingers down the widget stays pressed until both
    // have lifted.
    if (acceptsInput()) ++pressCount_;
    applyTint();
}

void Selectable::onPointerUp(PointerEventData&) {
    // A release may come after onDisable has reset the count, which must not go below zero.
    if (pressCount_ > 0) --pressCount_;
    applyTint();
}

namespace {
std::vector<Selectable*>& liveSelectables() {
    // Holds plain pointers, so onDisable has to take out what onEnable put in.
    static std::vector<Selectable*> live;
    return live;
}
} // namespace

const std::vector<Selectable*>& Selectable::live() { return liveSelectables(); }

void Selectable::onEnable() { liveSelectables().push_back(this); }

void Selectable::onDisable() {
    std::erase(liveSelectables(), this);
    pressCount_ = 0;
    applyTint();
}

// ---- Button ----

void Button::onPointerClick(PointerEventData&) {
    if (acceptsInput()) onClick.raise();
}

// ---- Toggle ----

void Toggle::describe(FieldVisitor& f) {
    Selectable::describe(f);
    f.field("isOn", isOn);
    f.field("graphic", graphic);
}

void Toggle::updateGraphic() {
    if (graphic) graphic->hiddenByToggle = !isOn;
}

void Toggle::setIsOn(bool on) {
    // Compared before the store; the event comes last so that handlers already see the new state.
    bool changed = on != isOn;
    isOn = on;
    updateGraphic();
    if (changed) onValueChanged.raise(on);
}

void Toggle::setIsOnWithoutNotify(bool on) {
    isOn = on;
    updateGraphic();
}

void Toggle::onPointerClick(PointerEventData&) {
    if (acceptsInput()) setIsOn(!isOn);
}

void Toggle::start() { updateGraphic(); }

void Toggle::dumpObjectExtras(nlohmann::json& object) const { object["isOn"] = isOn; }

// ---- Slider ----

void Slider::describe(FieldVisitor& f) {
    Selectable::describe(f);
    f.field("minValue", minValue);
    f.field("maxValue", maxValue);
    f.field("wholeNumbers", wholeNumbers);
    f.field("value", value_);
    f.field("fillRect", fillRect);
    f.field("handleRect", handleRect);
}

void Slider::dumpObjectExtras(nlohmann::json& object) const { object["value"] = value_; }

void Slider::awake() {
    // describe hands value_ over directly, so a loaded value may lie outside the range; it is
    // brought in here without raising onValueChanged.
    value_ = clampValue(value_);
    updateVisuals();
}

float Slider::clampValue(float v) const {
    // std::clamp needs its bounds in order, and the range may be given reversed. NaN would pass
    // through the clamp, so a value that is not finite becomes the lower bound first.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0.0f;
    // Holds for a reversed range too: from 10 down to 0, a value of 2.5 gives (2.5 - 10) / -10 =
    // 0.75.
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::setValue(float v) {
    float next = clampValue(v);
    bool changed = next != value_;
    value_ = next;
    updateVisuals();
    if (changed) onValueChanged.raise(value_);
}

void Slider::setValueWithoutNotify(float v) {
    value_ = clampValue(v);
    updateVisuals();
}

void Slider::updateVisuals() {
    float t = normalizedValue();
    if (fillRect) {
        fillRect->anchorMin.x = 0.0f;
        fillRect->anchorMax.x = t;
    }
    if (handleRect) {
        handleRect->anchorMin.x = t;
        handleRect->anchorMax.x = t;
    }
}

LayoutRect Slider::dragArea() const {
    // The handle travels across its parent's rectangle; without a handle, the fill across its parent's.
    for (const Ref<RectTransform>* r : {&handleRect, &fillRect}) {
        if (!*r) continue;
        if (const Transform* parent = (*r)->transform().parent())
            return RectTransform::layoutRectOf(parent->gameObject());
    }
    return RectTransform::layoutRectOf(gameObject());
}

static float layoutX(const Component& c, glm::vec2 screenPosition) {
    auto* rt = c.getComponent<RectTransform>();
    float s = rt ? rt->scaleFactor() : 1.0f;
    return screenPosition.x / (s > 0.0f ? s : 1.0f);
}

float Slider::valueAtScreenPoint(glm::vec2 position) const {
    LayoutRect area = dragArea();
    float width = area.size().x;
    // With an area starting at 100 and 200 wide, a pointer at 150 and no grab offset give t =
    // 0.25: 2.5 on a range of 0 to 10, or 3 with wholeNumbers.
    float t = width > 0.0f ? (layoutX(*this, position) - grabOffset_ - area.min.x) / width : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return clampValue(minValue + t * (maxValue - minValue));
}

void Slider::onPointerDown(PointerEventData& e) {
    Selectable::onPointerDown(e);
    if (!acceptsInput()) return;
    // Cleared on each accepted press, or the offset of an earlier grab would shift a jump.
    grabOffset_ = 0.0f;
    if (handleRect) {
        // Grabbing the handle keeps it under the finger; pressing elsewhere jumps there.
        LayoutRect handle = handleRect->layoutRect();
        float x = layoutX(*this, e.position);
        float y = e.position.y / std::max(handleRect->scaleFactor(), 1e-6f);
        if (x >= handle.min.x && x <= handle.max.x && y >= handle.min.y && y <= handle.max.y)
            grabOffset_ = x - handle.center().x;
    }
    setValue(valueAtScreenPoint(e.position));
}

void Slider::onDrag(PointerEventData& e) {
    if (!acceptsInput()) return;
    setValue(valueAtScreenPoint(e.position));
}

} // namespace tb
