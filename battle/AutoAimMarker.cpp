/*
 * Once a frame, takes the auto-aim target index from the first player tank's gun, resolves it to
 * an enemy object, and moves the marker there or hides it. The index is kept for targetIndex().
 * When the look is not seen, the marker and the index both stay as they were.
 */
#include "battle/AutoAimMarker.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "battle/GameManager.h"
#include "battle/TankShooting.h"
#include "platform/core/GameObject.h"
#include "platform/core/GameTime.h"
#include "platform/core/Runtime.h"

namespace tb {

void AutoAimMarker::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("marker", marker);
    f.field("turnSpeed", turnSpeed);
    f.field("height", height);
    f.field("targetIndex", targetIndex_);
}

void AutoAimMarker::awake() {
    if (marker) marker->setActive(false);
}

void AutoAimMarker::lateUpdate() {
    // The ring under the target is only for the eye: not when nothing shows or writes the scene's look.
    if (!Runtime::current().lookSeen()) return;
    int index = -1;
    GameObject* target = nullptr;
    GameManager* director = GameManager::instance.get();
    if (director && !director->m_Tanks.empty()) {
        const TankManager& slot = director->m_Tanks.front();
        GameObject* player = slot.m_Instance.get();
        const TankShooting* gun = player && player->activeInHierarchy() ? slot.instanceGun() : nullptr;
        if (gun && gun->m_AutoAim) index = gun->autoAimTarget();
        // With 3 enemy slots, indices 0 to 2 pass; -1 or 3 leaves the target null.
        if (index >= 0 && index < static_cast<int>(director->m_EnemyTanks.size()))
            target = director->m_EnemyTanks[static_cast<size_t>(index)].m_Instance.get();
        // A target destroyed since the last pick is nobody's target.
        if (!target || !target->activeInHierarchy()) {
            target = nullptr;
            index = -1;
        }
    }
    // Stored before the marker check, so targetIndex() is kept up to date even without a marker
    // object.
    targetIndex_ = index;
    if (!marker) return;
    marker->setActive(target != nullptr);
    if (!target) return;
    // Wrapping keeps the angle small: at 90 degrees per second, a 0.1 second frame takes 355 to
    // 364, stored as 4.
    angle_ = std::fmod(angle_ + turnSpeed * Time::deltaTime(), 360.0f);
    glm::vec3 at = target->transform().position();
    // Replaces the target's own height, so the marker does not rise with it.
    at.y = height;
    marker->transform().setPosition(at);
    marker->transform().setRotation(glm::angleAxis(glm::radians(angle_), glm::vec3(0.0f, 1.0f, 0.0f)));
}

} // namespace tb
