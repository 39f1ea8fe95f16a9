/*
 * Places a wreck for each kill its own TankWatch reports, then ages the wrecks and removes those
 * that have burnt out or whose tank is active again. The watch is polled even without a prefab,
 * which keeps its baselines current.
 */
#include "battle/Wreck.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/core/GameObject.h"
#include "platform/core/GameTime.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace tb {

void Wreck::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("wreckPrefab", wreckPrefab);
    f.field("wreckSeconds", wreckSeconds);
}

void Wreck::lateUpdate() {
    watch_.poll();
    if (wreckPrefab) {
        for (const TankWatch::Hit& hit : watch_.hits()) {
            if (!hit.killed) continue;
            Transform& t = hit.tank->transform();
            glm::vec3 at = t.position();
            at.y = 0.0f; // on the ground, whatever the tank's body height
            wrecks_.push_back({Runtime::current().instantiate(*wreckPrefab, at, t.rotation()), hit.tank, 0.0f});
            Log::info(fmt::format("wreck of {} from game clock {:.2f} s", hit.tank->name(), Time::time()));
        }
    }
    const float dt = Time::deltaTime();
    for (Burning& b : wrecks_) {
        b.age += dt;
        // A killed tank has to be inactive by now: one still active counts as back, and its new
        // wreck would go in the same frame.
        const bool tankBack = b.tank && b.tank->activeInHierarchy();
        if (b.wreck && (b.age >= wreckSeconds || tankBack)) Runtime::current().destroy(b.wreck.get());
        if (tankBack) b.age = wreckSeconds;
    }
    std::erase_if(wrecks_, [this](const Burning& b) { return !b.wreck || b.age >= wreckSeconds; });
}

} // namespace tb
