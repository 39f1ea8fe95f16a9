#pragma once
// Pointer events for UI elements. Every finger and the mouse are separate pointers; a pointer
// pressed on an element keeps talking to it (drag, release) until it is released.
#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace tb {

struct PointerEventData {
    int pointerId = 0;        // -1 the mouse, 0.. touch fingers (scripts number them freely)
    glm::vec2 position{0.0f}; // screen pixels, origin bottom left, +y up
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

} // namespace tb
