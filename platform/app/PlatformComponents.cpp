/*
 * Makes the engine's component types known in one call: physics and UI register theirs through
 * functions of their own, the rest are added to ComponentRegistry here one by one.
 */
#include "platform/app/PlatformComponents.h"

#include "platform/anim/Animator.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/audio/AudioSourceComponent.h"
#include "platform/core/ComponentType.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshObstacle.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/UiSystem.h"

namespace tb {

void registerPlatformComponents() {
    registerPhysicsComponents();
    registerUiComponents();
    ComponentRegistry::add<MeshRenderer>();
    ComponentRegistry::add<Camera>();
    ComponentRegistry::add<Light>();
    ComponentRegistry::add<ParticleSystem>();
    ComponentRegistry::add<Animator>();
    // The name is given explicitly because it differs from that of the C++ type,
    // AudioSourceComponent.
    ComponentRegistry::add<AudioSourceComponent>("AudioSource");
    ComponentRegistry::add<NavMeshAgent>();
    ComponentRegistry::add<NavMeshObstacle>();
    ComponentRegistry::add<NavMeshSource>();
}

} // namespace tb
