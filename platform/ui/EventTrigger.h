#pragma once
// A component that forwards pointer events on its element to callbacks added by code.
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/PointerEvents.h"

namespace tb {

enum class EventTriggerType {
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    Drag = 5
};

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
