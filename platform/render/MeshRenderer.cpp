#include "platform/render/MeshRenderer.h"

#include <algorithm>

namespace tb {

namespace {
std::vector<MeshRenderer*>& registry() {
    static std::vector<MeshRenderer*> r;
    return r;
}
} // namespace

const std::vector<MeshRenderer*>& MeshRenderer::all() { return registry(); }

void MeshRenderer::describe(FieldVisitor& f) {
    f.field("mesh", mesh);
    f.field("color", color);
    f.field("offset", offset);
    f.field("size", size);
    f.field("emissive", emissive);
    f.field("castShadows", castShadows);
}

void MeshRenderer::onEnable() { registry().push_back(this); }

void MeshRenderer::onDisable() {
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

} // namespace tb
