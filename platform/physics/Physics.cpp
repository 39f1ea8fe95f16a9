/*
 * Free functions for physics queries and layer rules, forwarded to the current physics system.
 * Without one, overlap queries find nothing, while layer lookups fall back to the project's
 * settings and still work.
 */
#include "platform/physics/Physics.h"

#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/PhysicsSystem.h"

namespace tb::Physics {
namespace {

const PhysicsSettings& settings() {
    if (PhysicsSystem* physics = PhysicsSystem::current()) return physics->settings();
    return PhysicsSettings::project();
}

} // namespace

std::vector<Collider*> overlapSphere(const glm::vec3& center, float radius, int layerMask) {
    if (PhysicsSystem* physics = PhysicsSystem::current()) return physics->overlapSphere(center, radius, layerMask);
    return {};
}

int layerFromName(const std::string& name) { return settings().layerFromName(name); }

std::string layerName(int layer) { return settings().layerName(layer); }

int layerMask(const std::vector<std::string>& names) {
    uint32_t mask = 0;
    for (const auto& name : names)
        if (int layer = layerFromName(name); layer >= 0) mask |= 1u << layer;
    // Layers 0 and 4 give 1 + 16 = 17. Unknown names add nothing, and layer 31 makes the result
    // negative.
    return static_cast<int>(mask);
}

bool layersCollide(int a, int b) { return settings().layersCollide(a, b); }

} // namespace tb::Physics
