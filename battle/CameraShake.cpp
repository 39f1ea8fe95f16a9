#include "battle/CameraShake.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/GameTime.h"
#include "platform/core/Runtime.h"

namespace tb {

void CameraShake::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("amplitude", amplitude);
    f.field("shakeSeconds", shakeSeconds);
    f.field("fullShakeDamage", fullShakeDamage);
    f.field("frequency", frequency);
}

void CameraShake::awake() { home_ = transform().localPosition(); }

void CameraShake::lateUpdate() {
    // Shaking moves only the picture: not when nothing shows or writes the scene's look.
    if (!Runtime::current().lookSeen()) return;
    watch_.poll();
    for (const TankWatch::Hit& hit : watch_.hits())
        if (hit.player)
            strength_ = std::max(strength_, std::clamp(hit.damage / std::max(1.0f, fullShakeDamage), 0.35f, 1.0f));
    if (strength_ <= 0.0f) return;
    const float dt = Time::deltaTime();
    strength_ = shakeSeconds > 0.0f ? std::max(0.0f, strength_ - dt / shakeSeconds) : 0.0f;
    phase_ += dt * frequency * 6.2831853f;
    // Two incommensurate waves so the shake does not read as a straight wobble.
    const float a = amplitude * strength_ * strength_;
    const glm::vec3 offset(std::sin(phase_) * a, std::sin(phase_ * 1.37f + 1.1f) * a * 0.8f, 0.0f);
    transform().setLocalPosition(home_ + offset);
    if (strength_ <= 0.0f) transform().setLocalPosition(home_);
}

} // namespace tb
