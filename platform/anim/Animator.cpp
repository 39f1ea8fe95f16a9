/*
 * Moves its object along the authored keys on the game clock. update() waits for the start
 * parameter, records the object's pose once as the base, then each frame advances the clip time,
 * finds the keys around it and writes the local pose. The keys must be in time order, as the
 * search and the length depend on it.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/GameTime.h"
#include "platform/core/MathUtil.h"

namespace tb {

void Animator::describe(FieldVisitor& f) {
    f.field("keys", keys);
    f.field("startParameter", startParameter);
    f.field("speed", speed);
    f.field("loop", loop);
    f.field("smooth", smooth);
    f.field("relative", relative);
}

void Animator::setFloat(const std::string& name, float value) {
    for (auto& [n, v] : parameters_)
        if (n == name) {
            v = value;
            return;
        }
    parameters_.emplace_back(name, value);
}

// An unset parameter reads as 0, so a clip with a start parameter waits until the game sets it.
float Animator::getFloat(const std::string& name) const {
    for (auto& [n, v] : parameters_)
        if (n == name) return v;
    return 0.0f;
}

void Animator::onEnable() {
    // A flyer put back on its pad must wait for its engine again, not resume its old flight.
    parameters_.clear();
    clipTime_ = 0.0f;
    playing_ = false;
}

void Animator::update() {
    if (keys.empty()) return;
    if (!playing_) {
        // Tested only before the start; lowering the parameter later does not stop the clip.
        if (!startParameter.empty() && getFloat(startParameter) <= 0.0f) return;
        playing_ = true;
        // Taken before the first pose is written, so relative keys are offset from where the
        // object stood and do not build up frame by frame.
        basePosition_ = transform().localPosition();
        baseRotation_ = transform().localRotation();
    }
    clipTime_ += Time::deltaTime() * speed;
    const float length = keys.back().time;
    float t = clipTime_;
    // Only t is wrapped, clipTime_ keeps growing. The length test avoids fmod by zero, which would
    // give NaN.
    if (loop && length > 1e-6f) t = std::fmod(clipTime_, length);
    // Sample the track: hold the ends, interpolate between the keys around t.
    const Key* a = &keys.front();
    const Key* b = &keys.front();
    // With keys at 0, 1 and 2 and t = 1.25, a ends at 1 and b at 2, so s is 0.25. On a key, or
    // outside the range, a and b are the same key and the zero span gives s = 1, which is that
    // key's pose.
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].time <= t) a = &keys[i];
        if (keys[i].time >= t) {
            b = &keys[i];
            break;
        }
        b = &keys[i];
    }
    float span = b->time - a->time;
    float s = span > 1e-6f ? std::clamp((t - a->time) / span, 0.0f, 1.0f) : 1.0f;
    // Smoothstep: 0.25 becomes 0.15625, while 0, 0.5 and 1 stay put.
    if (smooth) s = s * s * (3.0f - 2.0f * s);
    glm::vec3 position = glm::mix(a->position, b->position, s);
    // slerp takes the short way, so a 270 degree turn between two keys runs 90 degrees backwards;
    // larger turns need keys in between.
    glm::quat rotation = glm::slerp(eulerToQuat(a->rotation), eulerToQuat(b->rotation), s);
    if (relative) {
        position = basePosition_ + baseRotation_ * position;
        rotation = baseRotation_ * rotation;
    }
    transform().setLocalPosition(position);
    transform().setLocalRotation(rotation);
}

} // namespace tb
