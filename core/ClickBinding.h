#pragma once
// How the screen controllers bind a button's click: one pointer-click entry, holding the callback,
// appended to the event trigger on the button's object (a trigger is added when the object has none).
#include <functional>

#include "platform/ui/PointerEvents.h"

namespace tb {

class GameObject;

void appendClickEntry(GameObject& button, std::function<void(PointerEventData&)> callback);

// Presses and releases the button's object as a finger at its centre would (so whatever lies on top
// takes the press, as for a player); without an event system its click entries run directly.
void pressButton(GameObject& button);

} // namespace tb
