/*
 * Sources are listed only between enable and disable, so a bake's input takes in just the enabled
 * boxes.
 */
#include "platform/nav/NavMeshSource.h"

#include "platform/core/LiveList.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"

namespace tb {

const std::vector<NavMeshSource*>& NavMeshSource::all() { return LiveList<NavMeshSource>::all(); }

void NavMeshSource::describe(FieldVisitor& f) {
    f.field("center", center);
    f.field("size", size);
    f.field("walkable", walkable);
}

void NavMeshSource::onEnable() { LiveList<NavMeshSource>::add(this); }
void NavMeshSource::onDisable() { LiveList<NavMeshSource>::remove(this); }

glm::mat4 NavMeshSource::worldBox() const {
    glm::mat4 m = transform().localToWorldMatrix();
    m = glm::translate(m, center);
    // Applied to a point first, so size does not stretch center: x = 0.5 with size 4 and center 1
    // gives 3.
    return glm::scale(m, size);
}

} // namespace tb
