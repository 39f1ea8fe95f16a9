#include "app/GameSetup.h"

#include <iostream>

#include "platform/anim/Animator.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/audio/AudioSourceComponent.h"
#include "platform/core/ComponentType.h"
#include "platform/render/CameraComponent.h"
#include "platform/render/MeshRenderer.h"

namespace tb {

void registerAllComponents() {
    ComponentRegistry::add<MeshRenderer>();
    ComponentRegistry::add<Camera>();
    ComponentRegistry::add<Light>();
    ComponentRegistry::add<ParticleSystem>();
    ComponentRegistry::add<Animator>();
    ComponentRegistry::add<AudioSourceComponent>("AudioSource");
}

GameHooks gameHooks() {
    GameHooks hooks;
    hooks.registerComponents = registerAllComponents;
    hooks.firstScene = "Scenes/Sample";
    return hooks;
}

void applyDataDirectory(const LaunchOptions& options) {}

int runProfile(const std::vector<std::string>& args) {
    std::cerr << "tankbattle: profile commands are not available yet\n";
    return 1;
}

} // namespace tb
