#pragma once
// Buttons, toggles and sliders: behaviour apart from drawing, so tests drive them without GL.
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"

namespace tb {

class RectTransform;

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic; // tinted by state
    glm::vec4 normalColor{1.0f};
    glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    void describe(FieldVisitor& f) override;
    void onPointerDown(PointerEventData& e) override;
    void onPointerUp(PointerEventData& e) override;
    bool pressed() const { return pressCount_ > 0; }
    glm::vec4 currentTint() const;
    // Hands the current tint to the target graphic (the UI system also does this every frame).
    void applyTint();
    void onEnable() override;
    void onDisable() override;
    // The selectables that are enabled on active objects, in the order they became so.
    static const std::vector<Selectable*>& live();
    // Hands widget state to the widget's own graphics (check mark, slider fill); the UI system
    // calls this every frame for every live selectable.
    virtual void refreshVisuals() {}

protected:
    bool acceptsInput() const { return interactable && isActiveAndEnabled(); }

private:
    int pressCount_ = 0;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    Event<> onClick;
    void onPointerClick(PointerEventData& e) override;
};

class Toggle : public Selectable, public IPointerClickHandler {
public:
    bool isOn = true;
    Ref<Graphic> graphic; // the check mark, shown while on
    Event<bool> onValueChanged;
    void describe(FieldVisitor& f) override;
    void setIsOn(bool on); // raises onValueChanged when it changes
    void setIsOnWithoutNotify(bool on);
    void onPointerClick(PointerEventData& e) override;
    void start() override;
    void dumpObjectExtras(nlohmann::json& object) const override; // "isOn"
    // Shows the check mark while on.
    void updateGraphic();
    void refreshVisuals() override { updateGraphic(); }
};

class Slider : public Selectable, public IDragHandler {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    Ref<RectTransform> fillRect;   // stretched from the left to the value
    Ref<RectTransform> handleRect; // placed at the value
    Event<float> onValueChanged;
    void describe(FieldVisitor& f) override;
    float value() const { return value_; }
    void setValue(float v); // clamped (and rounded for whole numbers); raises onValueChanged when it changes
    void setValueWithoutNotify(float v);
    float normalizedValue() const;
    void onPointerDown(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void dumpObjectExtras(nlohmann::json& object) const override; // "value"
    void awake() override;

    // Stretches the fill to the value and puts the handle there (the UI system also does this
    // every frame, so changes to the range show).
    void updateVisuals();
    void refreshVisuals() override { updateVisuals(); }
    // The value a pointer at this screen position (origin bottom left) stands for.
    float valueAtScreenPoint(glm::vec2 position) const;

private:
    float clampValue(float v) const;
    LayoutRect dragArea() const;
    float value_ = 0.0f;
    float grabOffset_ = 0.0f; // layout units between the pointer and the handle's centre while dragging
};

} // namespace tb
