#include "app/GameSetup.h"

#include <iostream>

#include "app/ProfileCommand.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/storage/DataDirectory.h"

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
    ComponentRegistry::add<NavMeshAgent>();
    ComponentRegistry::add<NavMeshSource>();
}

GameHooks gameHooks() {
    GameHooks hooks;
    hooks.registerComponents = registerAllComponents;
    hooks.firstScene = "Scenes/Sample";
    return hooks;
}

void applyDataDirectory(const LaunchOptions& options) {
    if (!options.dataDir.empty()) DataDirectory::set(options.dataDir);
}

int runProfile(const std::vector<std::string>& args) { return runProfileCommand(args, std::cout, std::cerr); }

} // namespace tb
