#pragma once
// Physics queries and the layer settings (assets/ProjectSettings/Physics.json: layer names and the
// matrix of which layers collide).
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace tb {

class Collider;

namespace Physics {

constexpr int kAllLayers = -1;

// Every enabled collider on an active object on the mask's layers that lies in or touches the
// sphere, in a stable order (the order the colliders were added).
std::vector<Collider*> overlapSphere(const glm::vec3& center, float radius, int layerMask = kAllLayers);

int layerFromName(const std::string& name); // -1 when unknown
std::string layerName(int layer);
int layerMask(const std::vector<std::string>& names);
bool layersCollide(int a, int b);

} // namespace Physics
} // namespace tb
