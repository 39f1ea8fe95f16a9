/*
 * Turns hits into floating numbers that rise, fade and are destroyed when their lifetime ends.
 * Each late update polls the watch, spawns numbers for its hits, then ages and moves the whole
 * list, so a new number takes its first step in the frame it appears.
 */
#include "battle/DamageNumbers.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/GameTime.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Graphic.h"

namespace tb {

void DamageNumbers::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("numberPrefab", numberPrefab);
    f.field("height", height);
    f.field("riseSpeed", riseSpeed);
    f.field("lifeSeconds", lifeSeconds);
    f.field("playerColor", playerColor);
    f.field("enemyColor", enemyColor);
}

void DamageNumbers::lateUpdate() {
    // The numbers are only seen: headless without a dump none is shown.
    if (!Runtime::current().lookSeen()) return;
    watch_.poll();
    if (numberPrefab) {
        for (const TankWatch::Hit& hit : watch_.hits()) {
            // Rounds to the nearest whole number: 0.4 becomes 0 and is skipped, while 0.5 shows as
            // 1.
            const long shown = std::lround(hit.damage);
            if (shown <= 0) continue;
            const glm::vec3 at = hit.tank->transform().position() + glm::vec3(0.0f, height, 0.0f);
            GameObject* number = Runtime::current().instantiate(*numberPrefab, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
            std::vector<Text*> texts = number->getComponentsInChildren<Text>();
            // The last text found is treated as the face. Its colour is set before the alphas are
            // stored below, so the fade starts from the new colour's alpha.
            if (!texts.empty()) texts.back()->color = hit.player ? playerColor : enemyColor;
            Number n{number, {}, 0.0f};
            for (Text* t : texts) {
                t->text = std::to_string(shown);
                n.labels.push_back({t, t->color.a});
            }
            numbers_.push_back(std::move(n));
        }
    }
    const float dt = Time::deltaTime();
    for (Number& n : numbers_) {
        n.age += dt;
        if (!n.object) continue;
        if (n.age >= lifeSeconds) {
            Runtime::current().destroy(n.object.get());
            continue;
        }
        Transform& t = n.object->transform();
        t.setPosition(t.position() + glm::vec3(0.0f, riseSpeed * dt, 0.0f));
        const float k = lifeSeconds > 0.0f ? n.age / lifeSeconds : 1.0f;
        // At half its life k is 0.5, so the face keeps 0.75 of its stored alpha and the outline
        // about 0.42.
        const float fade = 1.0f - k * k; // holds, then fades quickly
        // The outline's copies overlap under the face: they fade faster, so a fading face does not
        // turn muddy with them showing through.
        for (size_t i = 0; i < n.labels.size(); ++i) {
            Label& label = n.labels[i];
            const bool face = i + 1 == n.labels.size();
            if (label.text) label.text->color.a = label.alpha * (face ? fade : fade * fade * fade);
        }
    }
    // Drops expired entries in the same frame their objects are destroyed, and also those whose
    // object is already gone.
    std::erase_if(numbers_, [this](const Number& n) { return !n.object || n.age >= lifeSeconds; });
}

} // namespace tb
