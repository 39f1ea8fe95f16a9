#pragma once
// Draws one primitive mesh with a material colour. Each renderer has its own material copy, so
// tinting one tank leaves the others as authored.
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace tb {

enum class PrimitiveMesh { Box = 0, Cylinder = 1, Sphere = 2, Cone = 3, Plane = 4, Capsule = 5 };

class MeshRenderer : public Component {
public:
    int mesh = static_cast<int>(PrimitiveMesh::Box);
    glm::vec4 color{0.8f, 0.8f, 0.8f, 1.0f};
    glm::vec3 offset{0.0f}; // local placement of the mesh inside the object
    glm::vec3 size{1.0f};   // local scale of the mesh
    float emissive = 0.0f;
    bool castShadows = true;
    void describe(FieldVisitor& f) override;
    void onEnable() override;
    void onDisable() override;

    // Every renderer on an active object, for drawing.
    static const std::vector<MeshRenderer*>& all();
};

} // namespace tb
