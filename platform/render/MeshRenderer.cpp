/*
 * Lists a renderer's drawing fields for a visitor, and registers it in a shared live list while it
 * is enabled, so that all() can hand out the current renderers.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/LiveList.h"

namespace tb {

const std::vector<MeshRenderer*>& MeshRenderer::all() { return LiveList<MeshRenderer>::all(); }

void MeshRenderer::describe(FieldVisitor& f) {
    f.field("mesh", mesh);
    f.field("color", color);
    f.field("offset", offset);
    f.field("size", size);
    f.field("emissive", emissive);
    f.field("castShadows", castShadows);
}

void MeshRenderer::onEnable() { LiveList<MeshRenderer>::add(this); }
void MeshRenderer::onDisable() { LiveList<MeshRenderer>::remove(this); }

} // namespace tb
