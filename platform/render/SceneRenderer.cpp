/*
 * Once a frame the live scene is flattened into the reused frame_: buildFrame empties it and
 * refills it from the camera, light, meshes, particles and UI, then afterLateUpdate renders it and
 * swaps the window. Rendering has to come before the swap, which puts the picture on show. If
 * buildFrame runs without a renderer, the instances stay empty, because their meshes come from the
 * renderer's cache, while the rest is still filled.
 */
#include "platform/render/SceneRenderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/anim/ParticleEmitter.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/PoseInterpolation.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace tb {

SceneRenderer::SceneRenderer(Window* window, Renderer* renderer) : window_(window), renderer_(renderer) {}

static glm::vec3 rgb(const glm::vec4& c) { return {c.r, c.g, c.b}; }

MeshInstance SceneRenderer::meshInstance(const MeshRenderer& mr, MeshCache& meshes) {
    MeshInstance inst;
    // An index out of range draws the nearest valid primitive, so -3 becomes 0.
    auto kind = static_cast<PrimitiveKind>(std::clamp(mr.mesh, 0, kPrimitiveKindCount - 1));
    inst.mesh = &meshes.get(kind);
    glm::mat4 model = PoseInterpolation::drawnMatrix(mr.transform()); // between physics steps
    // Translated before scaled, so size leaves the offset alone: offset 1 and size 2 put a vertex
    // at 0.5 to 1 + 0.5 * 2 = 2.
    model = glm::translate(model, mr.offset);
    inst.model = glm::scale(model, mr.size);
    inst.color = mr.color;
    inst.emissive = rgb(mr.color) * mr.emissive;
    inst.castShadows = mr.castShadows;
    // Only casters are looked up; others count as not moving, even when they do.
    inst.moving = mr.castShadows && PoseInterpolation::ridesTracked(mr.transform());
    return inst;
}

void SceneRenderer::buildFrame(RenderFrame& frame) {
    frame.clear();
    if (Camera* cam = Camera::main()) frame.camera = cam->toRenderCamera();
    if (Light* light = Light::main()) {
        frame.light.direction = glm::normalize(light->transform().forward());
        frame.light.color = rgb(light->color);
        frame.light.intensity = light->intensity;
        frame.light.shadows = light->shadows;
        frame.ambient.skyColor = rgb(light->ambientSky);
        frame.ambient.groundColor = rgb(light->ambientGround);
        frame.fog.start = light->fogStart;
        frame.fog.end = light->fogEnd;
        // Fog fades to the background colour, so the camera must be in the frame before this.
        frame.fog.color = rgb(frame.camera.clearColor);
    }
    if (renderer_) {
        for (MeshRenderer* mr : MeshRenderer::all()) frame.instances.push_back(meshInstance(*mr, renderer_->meshes()));
    }
    ParticleSystem::setCountScale(QualitySettings::current().particleScale);
    for (ParticleSystem* ps : ParticleSystem::all()) {
        const ParticleEmitter* e = ps->emitter();
        if (!e || e->aliveCount() == 0) continue;
        ParticleBatch batch;
        batch.additive = ps->additive;
        e->appendDrawParticles(batch.particles);
        frame.particles.push_back(std::move(batch));
    }
    // Held by pointer, so the list has to stay alive until render has run.
    frame.ui = uiSource_ ? uiSource_() : nullptr;
    frame.screenSize = Camera::screenSize();
}

void SceneRenderer::afterLateUpdate(float) {
    if (!renderer_ || !window_) return;
    buildFrame(frame_);
    renderer_->render(frame_, window_->drawableSize());
    window_->swap();
    ++framesDrawn_;
}

} // namespace tb
