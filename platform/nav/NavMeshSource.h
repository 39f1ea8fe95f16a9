#pragma once
// Marks scene geometry for the navigation mesh: a box (centre and size in the object's space) that
// is either walkable ground (its top becomes mesh) or an obstacle that agents go around.
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace tb {

class NavMeshSource : public Component {
public:
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};
    bool walkable = false; // ground: agents walk on its top
    void describe(FieldVisitor& f) override;
    void onEnable() override;
    void onDisable() override;

    // The box placed in the world: object matrix * translate(center) * scale(size).
    glm::mat4 worldBox() const;
    static const std::vector<NavMeshSource*>& all();
};

} // namespace tb
