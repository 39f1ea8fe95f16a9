#pragma once
// Routes pointers to UI elements. The mouse and every touch finger are separate pointers. A press
// goes to the topmost raycast target under the pointer (canvases by sortingOrder, later siblings
// and children over earlier ones; inactive objects, disabled graphics and graphics with
// `raycastTarget` false are passed over), and from the hit graphic's object upward to the nearest
// object with an active component that handles the event; every such component on that object
// gets it. A pressed pointer keeps its press and drag targets until released; a click fires when
// the release is over the same click handler as the press.
//
// Positions given here are screen pixels with the origin top left (as the window and input scripts
// give them); PointerEventData carries them with the origin bottom left, +y up. World canvases are
// drawn but do not catch pointers.
#include <cstdint>
#include <map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Ref.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/PointerEvents.h"

namespace tb {

class Component;
class GameObject;
class Graphic;

// A component that handles an event of kind H, with its H side found once.
template <class H>
struct EventTarget {
    Ref<Component> component;
    H* handler = nullptr;
};

class EventSystem {
public:
    static constexpr int kMousePointer = -1;
    static constexpr int kClickPointer = -1000; // the pointer click() uses

    EventSystem();
    ~EventSystem();
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    // The most recently made event system that still exists, or none.
    static EventSystem* current();

    void pointerDown(int pointerId, glm::vec2 pixelTopLeft);
    void pointerMove(int pointerId, glm::vec2 pixelTopLeft);
    void pointerUp(int pointerId, glm::vec2 pixelTopLeft);
    void pointerUp(int pointerId); // where it last was
    // Press and release at the centre of the object's rectangle, through the same routing (so
    // whatever lies on top gets it). False when the object has no rectangle or is not active.
    bool click(GameObject& object);
    // Releases every pointer without clicks (scene change, focus loss).
    void cancelAll();

    // The topmost raycast target under a pixel (origin top left), or none; all of them, topmost first.
    Graphic* raycast(glm::vec2 pixelTopLeft) const;
    std::vector<Graphic*> raycastAll(glm::vec2 pixelTopLeft) const;

    bool isPointerDown(int pointerId) const;
    // The object that received the pointer's press (or would receive its click), if pressed.
    GameObject* pressTarget(int pointerId) const;
    std::vector<int> pressedPointers() const;

private:
    struct Pointer {
        PointerEventData data;
        bool down = false;
        Ref<GameObject> pressTarget, clickTarget, dragTarget, hovered;
        // The drag target's drag handlers, as its subtree stamp was when they were gathered.
        std::vector<EventTarget<IDragHandler>> dragHandlers;
        Ref<GameObject> dragHandlersOf;
        std::uint64_t dragHandlersStamp = 0;
    };
    void updateHover(Pointer& p, GameObject* hit);
    static glm::vec2 toBottomLeft(glm::vec2 pixelTopLeft);
    GameObject* hitObject(glm::vec2 pixelTopLeft) const;

    std::map<int, Pointer> pointers_;
    EventSystem* previous_ = nullptr;
};

} // namespace tb
