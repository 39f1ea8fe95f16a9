#include "battle/TankMovement.h"

#include <algorithm>
#include <cmath>

#include "battle/Joystick.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/audio/AudioSourceComponent.h"
#include "platform/core/GameObject.h"
#include "platform/core/GameTime.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Selectable.h"

namespace tb {

namespace {

// Below this deflection on both axes the tank counts as standing for the engine sound.
constexpr float kMovingThreshold = 0.1f;
constexpr float kRadiansToDegrees = 57.29578f;
const glm::vec3 kWorldUp{0.0f, 1.0f, 0.0f};

glm::quat yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), kWorldUp); }

} // namespace

void TankMovement::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("m_PlayerNumber", m_PlayerNumber);
    f.field("m_Speed", m_Speed);
    f.field("m_TurnSpeed", m_TurnSpeed);
    f.field("m_MovementAudio", m_MovementAudio);
    f.field("m_EngineIdling", m_EngineIdling);
    f.field("m_EngineDriving", m_EngineDriving);
    f.field("m_PitchRange", m_PitchRange);
    f.field("joystick", joystick);
    f.field("toggleBreak", toggleBreak);
}

void TankMovement::awake() {
    m_Rigidbody = getComponent<Rigidbody>();
    // Tanks are created in the same order in every run of a seed, so each gets the same pitches.
    m_PitchRandom.reseed(Random::nextStreamSeed());
}

void TankMovement::onEnable() {
    // Driven by physics again while the controls are on.
    if (m_Rigidbody) m_Rigidbody->setKinematic(false);
    m_MovementInputValue = 0.0f;
    m_TurnInputValue = 0.0f;
    m_particleSystems.clear();
    for (ParticleSystem* particles : gameObject().getComponentsInChildren<ParticleSystem>()) {
        m_particleSystems.emplace_back(particles);
        particles->play();
    }
}

void TankMovement::onDisable() {
    // A tank with its controls off stands still, whatever hits it.
    if (m_Rigidbody) m_Rigidbody->setKinematic(true);
    for (auto& particles : m_particleSystems)
        if (particles) particles->stop();
}

void TankMovement::start() {
    m_MovementAxisName = "Vertical" + std::to_string(m_PlayerNumber);
    m_TurnAxisName = "Horizontal" + std::to_string(m_PlayerNumber);
    if (m_MovementAudio) m_OriginalPitch = m_MovementAudio->pitch;
}

bool TankMovement::stickDrives() const { return joystick && joystick->isHeld(); }

void TankMovement::update() {
    // A finger on the stick overrides the keyboard and gamepad (so they are not even asked); a stick
    // left alone does not.
    if (stickDrives()) {
        m_MovementInputValue = joystick->Vertical();
        m_TurnInputValue = joystick->Horizontal();
    } else {
        m_MovementInputValue = Input::getAxis(m_MovementAxisName);
        m_TurnInputValue = Input::getAxis(m_TurnAxisName);
    }
    EngineAudio();
}

void TankMovement::EngineAudio() {
    if (!m_MovementAudio) return;
    AudioSourceComponent& source = *m_MovementAudio;
    bool standing = std::abs(m_MovementInputValue) < kMovingThreshold && std::abs(m_TurnInputValue) < kMovingThreshold;
    bool switched = false;
    if (standing && source.clip == m_EngineDriving) {
        source.clip = m_EngineIdling;
        switched = true;
    } else if (!standing && source.clip == m_EngineIdling) {
        source.clip = m_EngineDriving;
        switched = true;
    }
    if (!switched) return;
    source.pitch = m_PitchRandom.range(m_OriginalPitch - m_PitchRange, m_OriginalPitch + m_PitchRange);
    source.play();
}

void TankMovement::fixedUpdate() {
    const bool stick = stickDrives();
    m_StickJustReleased = m_StickDroveLastStep && !stick;
    m_StickDroveLastStep = stick;
    // The finger came off since the last frame: what the stick left in the inputs no longer counts.
    if (m_StickJustReleased) {
        m_MovementInputValue = Input::getAxis(m_MovementAxisName);
        m_TurnInputValue = Input::getAxis(m_TurnAxisName);
    }
    Move();
    Turn();
}

void TankMovement::Move() {
    if (!m_Rigidbody) return;
    // The brake stops the driving but leaves the turning (aiming on the spot).
    if (toggleBreak && toggleBreak->isOn) return;
    glm::vec3 forward = transform().forward();
    if (stickDrives()) {
        // The stick only ever drives forward, at the larger of the two deflections.
        float amount = std::max(std::abs(m_MovementInputValue), std::abs(m_TurnInputValue));
        m_Rigidbody->setVelocity(forward * amount * m_Speed);
        return;
    }
    // Lifting the finger stops the tank at once, as a stick at rest asks for.
    if (m_StickJustReleased) m_Rigidbody->setVelocity(glm::vec3(0.0f));
    m_Rigidbody->movePosition(m_Rigidbody->position() + forward * m_MovementInputValue * m_Speed * Time::deltaTime());
}

void TankMovement::Turn() {
    if (!m_Rigidbody) return;
    if (stickDrives()) {
        // The stick's direction is an absolute heading in the world: up is +z, right is +x.
        float heading = std::atan2(joystick->Horizontal(), joystick->Vertical()) * kRadiansToDegrees;
        m_Rigidbody->setPositionAndRotation(m_Rigidbody->position(), yaw(heading));
        return;
    }
    float turn = m_TurnInputValue * m_TurnSpeed * Time::deltaTime();
    m_Rigidbody->moveRotation(m_Rigidbody->rotation() * yaw(turn));
}

} // namespace tb
