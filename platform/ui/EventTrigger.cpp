#include "platform/ui/EventTrigger.h"

namespace tb {

void EventTrigger::invoke(EventTriggerType type, PointerEventData& e) {
    // Copied first: a callback may rebind the trigger (clear and refill `triggers`) while it runs.
    std::vector<std::function<void(PointerEventData&)>> calls;
    for (const Entry& entry : triggers)
        if (entry.eventID == type)
            for (const auto& cb : entry.callback)
                if (cb) calls.push_back(cb);
    for (auto& cb : calls) cb(e);
}

} // namespace tb
