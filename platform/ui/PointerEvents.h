#pragma once
// Pointer events for UI elements. Every finger and the mouse are separate pointers; a pointer
// pressed on an element keeps talking to it (drag, release) until it is released.
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace tb {

struct PointerEventData {
    int pointerId = 0;           // -1 the mouse, 0.. touch fingers (scripts number them freely)
    glm::vec2 position{0.0f};    // screen pixels, origin bottom left, +y up
    glm::vec2 pressPosition{0.0f};
    glm::vec2 delta{0.0f};
    bool dragging = false;
};

// Interfaces a component implements to receive pointer events on its object.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void onPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void onPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void onPointerClick(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void onDrag(PointerEventData& e) = 0;
};
// The pointer came over / left the element (touch pointers: at press / release).
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void onPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void onPointerExit(PointerEventData& e) = 0;
};

enum class EventTriggerType { PointerEnter = 0, PointerExit = 1, PointerDown = 2, PointerUp = 3, PointerClick = 4, Drag = 5 };

// A list of entries, each an event kind with callbacks; entries are appended by code.
class EventTrigger : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IDragHandler,
                     public IPointerEnterHandler,
                     public IPointerExitHandler {
public:
    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        std::vector<std::function<void(PointerEventData&)>> callback;
    };
    std::vector<Entry> triggers;

    void onPointerDown(PointerEventData& e) override { invoke(EventTriggerType::PointerDown, e); }
    void onPointerUp(PointerEventData& e) override { invoke(EventTriggerType::PointerUp, e); }
    void onPointerClick(PointerEventData& e) override { invoke(EventTriggerType::PointerClick, e); }
    void onDrag(PointerEventData& e) override { invoke(EventTriggerType::Drag, e); }
    void onPointerEnter(PointerEventData& e) override { invoke(EventTriggerType::PointerEnter, e); }
    void onPointerExit(PointerEventData& e) override { invoke(EventTriggerType::PointerExit, e); }
    void describe(FieldVisitor& f) override { Component::describe(f); }

private:
    void invoke(EventTriggerType type, PointerEventData& e);
};

} // namespace tb
