#pragma once
// Small builders shared by the tank tests: templates from JSON, a stick driven by code, clips.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "battle/Joystick.h"
#include "battle/TankModule.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/audio/AudioClipAsset.h"
#include "platform/audio/AudioSourceComponent.h"
#include "platform/core/Asset.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Prefab.h"
#include "platform/core/SceneFile.h"
#include "platform/physics/PhysicsModule.h"

namespace tb::tanktest {

inline constexpr float kDt = 1.0f / 60.0f;

inline void registerComponents() {
    registerTankComponents();
    registerPhysicsComponents();
    ComponentRegistry::add<ParticleSystem>();
    ComponentRegistry::add<AudioSourceComponent>("AudioSource");
}

// A template built from a scene-file document with one root object.
inline Asset<Prefab> prefabFrom(const std::string& json, const std::string& path) {
    SceneFile::Loaded loaded;
    std::string error;
    EXPECT_TRUE(SceneFile::build(nlohmann::json::parse(json), path, loaded, error)) << error;
    auto prefab = std::make_shared<Prefab>();
    prefab->adopt(std::move(loaded.objects), path);
    return Asset<Prefab>(prefab, path);
}

inline Asset<AudioClip> clip(const std::string& path) {
    std::string error;
    Asset<AudioClip> loaded = Asset<AudioClip>::load(path, error);
    EXPECT_TRUE(loaded) << error;
    return loaded;
}

// A stick whose deflection the test sets directly, as a finger on the screen would.
class ScriptedStick : public Joystick {
public:
    void hold(glm::vec2 deflection) {
        if (!isHeld()) onPointerDown(finger_);
        pointerUp = false;
        inputVector = deflection;
    }
    void lift() {
        onPointerUp(finger_);
        pointerUp = true;
        inputVector = glm::vec2(0.0f);
    }

private:
    PointerEventData finger_;
};

} // namespace tb::tanktest
