#include "platform/nav/NavMeshSource.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"

namespace tb {

namespace {
std::vector<NavMeshSource*>& registry() {
    static std::vector<NavMeshSource*> r;
    return r;
}
} // namespace

const std::vector<NavMeshSource*>& NavMeshSource::all() { return registry(); }

void NavMeshSource::describe(FieldVisitor& f) {
    f.field("center", center);
    f.field("size", size);
    f.field("walkable", walkable);
}

void NavMeshSource::onEnable() { registry().push_back(this); }

void NavMeshSource::onDisable() {
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

glm::mat4 NavMeshSource::worldBox() const {
    glm::mat4 m = transform().localToWorldMatrix();
    m = glm::translate(m, center);
    return glm::scale(m, size);
}

} // namespace tb
