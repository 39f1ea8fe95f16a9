/*
 * Appends click callbacks to a button's event trigger and presses buttons from code, through the
 * current event system or, failing that, the trigger itself.
 */
#include "core/ClickBinding.h"

#include "platform/core/GameObject.h"
#include "platform/ui/EventSystem.h"

namespace tb {

void appendClickEntry(GameObject& button, std::function<void(PointerEventData&)> callback) {
    // An existing trigger is kept, so a second binding adds its entry beside the first.
    EventTrigger* trigger = button.getComponent<EventTrigger>();
    if (!trigger) trigger = button.addComponent<EventTrigger>();
    EventTrigger::Entry entry;
    entry.eventID = EventTriggerType::PointerClick;
    entry.callback.push_back(std::move(callback));
    trigger->triggers.push_back(std::move(entry));
}

void pressButton(GameObject& button) {
    // A click that returns false also falls through to the trigger.
    if (EventSystem* events = EventSystem::current(); events && events->click(button)) return;
    if (EventTrigger* trigger = button.getComponent<EventTrigger>()) {
        PointerEventData data;
        trigger->onPointerClick(data);
    }
}

} // namespace tb
