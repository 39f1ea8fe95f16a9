#include "platform/anim/Animator.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/GameTime.h"
#include "platform/core/MathUtil.h"

namespace tb {

void Animator::describe(FieldVisitor& f) {
    f.field("keys", keys);
    f.field("startParameter", startParameter);
    f.field("speed", speed);
}

void Animator::setFloat(const std::string& name, float value) {
    for (auto& [n, v] : parameters_)
        if (n == name) {
            v = value;
            return;
        }
    parameters_.emplace_back(name, value);
}

float Animator::getFloat(const std::string& name) const {
    for (auto& [n, v] : parameters_)
        if (n == name) return v;
    return 0.0f;
}

void Animator::update() {
    if (keys.empty()) return;
    if (!startParameter.empty() && getFloat(startParameter) <= 0.0f) return;
    clipTime_ += Time::deltaTime() * speed;
    // Sample the track: hold the ends, interpolate smoothly between keys.
    const Key* a = &keys.front();
    const Key* b = &keys.front();
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].time <= clipTime_) a = &keys[i];
        if (keys[i].time >= clipTime_) {
            b = &keys[i];
            break;
        }
        b = &keys[i];
    }
    float span = b->time - a->time;
    float t = span > 1e-6f ? std::clamp((clipTime_ - a->time) / span, 0.0f, 1.0f) : 1.0f;
    t = t * t * (3.0f - 2.0f * t);
    transform().setLocalPosition(glm::mix(a->position, b->position, t));
    transform().setLocalRotation(glm::slerp(eulerToQuat(a->rotation), eulerToQuat(b->rotation), t));
}

} // namespace tb
