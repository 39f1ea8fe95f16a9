/*
 * Tints the meshes of a hit tank towards white with a glow, then fades them back. Each frame
 * lateUpdate() turns new hits into entries of lit_ through flash(), blends every entry from its
 * saved colours and drops those whose time is up.
 */
#include "battle/HitFlash.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/GameTime.h"
#include "platform/core/Runtime.h"
#include "platform/render/MeshRenderer.h"

namespace tb {

void HitFlash::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("flashSeconds", flashSeconds);
    f.field("whiten", whiten);
    f.field("glow", glow);
}

void HitFlash::flash(GameObject& tank) {
    for (MeshRenderer* renderer : tank.getComponentsInChildren<MeshRenderer>()) {
        auto it =
            std::find_if(lit_.begin(), lit_.end(), [renderer](const Lit& l) { return l.renderer.get() == renderer; });
        // A second hit during a flash starts it again from the part's own colour.
        if (it != lit_.end()) it->left = flashSeconds;
        else lit_.push_back({renderer, renderer->color, renderer->emissive, flashSeconds});
    }
}

void HitFlash::lateUpdate() {
    // Only the scene's look shows a flash: headless without a dump nothing flashes.
    if (!Runtime::current().lookSeen()) return;
    watch_.poll();
    for (const TankWatch::Hit& hit : watch_.hits())
        if (!hit.killed && hit.tank->activeInHierarchy()) flash(*hit.tank);
    const float dt = Time::deltaTime();
    for (Lit& l : lit_) {
        l.left -= dt;
        if (!l.renderer) continue;
        // k falls from 1 to 0: halfway through it is 0.5, so a whiten of 0.6 moves the colour 30 %
        // towards white.
        const float k = flashSeconds > 0.0f ? std::clamp(l.left / flashSeconds, 0.0f, 1.0f) : 0.0f;
        const glm::vec4 white(1.0f, 1.0f, 1.0f, l.color.a);
        l.renderer->color = l.color + (white - l.color) * (whiten * k);
        l.renderer->emissive = l.emissive + glow * k;
    }
    // Erased after the blend, so the last pass, at k = 0, has already put the saved colours back.
    std::erase_if(lit_, [](const Lit& l) { return !l.renderer || l.left <= 0.0f; });
}

} // namespace tb
