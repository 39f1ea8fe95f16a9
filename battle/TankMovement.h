#pragma once
// Drives a tank: the on-screen stick while a finger is on it (otherwise the named input axes of the
// keyboard and gamepad) moves the tank's rigid body, and the engine sound switches between idling
// and driving.
#include <string>
#include <vector>

#include "platform/audio/AudioClipAsset.h"
#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Random.h"

namespace tb {

class AudioSourceComponent;
class Joystick;
class ParticleSystem;
class Rigidbody;
class Toggle;

class TankMovement : public Component {
public:
    int m_PlayerNumber = 1;     // suffix of the input axis names, set by the tank slot
    float m_Speed = 12.0f;      // full driving speed, units per second
    float m_TurnSpeed = 180.0f; // degrees per second with the axis input
    Ref<AudioSourceComponent> m_MovementAudio;
    Asset<AudioClip> m_EngineIdling;
    Asset<AudioClip> m_EngineDriving;
    float m_PitchRange = 0.2f; // half-width of the random pitch band
    Ref<Joystick> joystick;    // the player's tank only
    Ref<Toggle> toggleBreak;   // the brake; the player's tank only

    void describe(FieldVisitor& f) override;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;

    void Move();
    void Turn();
    void EngineAudio();

    float movementInput() const { return m_MovementInputValue; }
    float turnInput() const { return m_TurnInputValue; }

private:
    // Whether a finger is on the stick; released (or never touched), the axes drive.
    bool stickDrives() const;

    std::string m_MovementAxisName;
    std::string m_TurnAxisName;
    Ref<Rigidbody> m_Rigidbody;
    float m_MovementInputValue = 0.0f;
    float m_TurnInputValue = 0.0f;
    float m_OriginalPitch = 1.0f;
    Pcg32 m_PitchRandom; // the engine sound's pitch on each switch
    bool m_StickDroveLastStep = false;
    bool m_StickJustReleased = false; // in this physics step
    std::vector<Ref<ParticleSystem>> m_particleSystems;
};

} // namespace tb
