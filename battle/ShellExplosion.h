#pragma once
// A shell in flight: its first trigger contact sets off a blast that pushes and damages every tank
// in range, except tanks whose gun carries the shell's name (a side never hits its own).
#include <string>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace tb {

class AudioSourceComponent;
class ParticleSystem;

class ShellExplosion : public Component {
public:
    int m_TankMask = 0;                       // physics layers a blast affects
    Ref<ParticleSystem> m_ExplosionParticles; // the blast effect, a child of the shell
    Ref<AudioSourceComponent> m_ExplosionAudio;
    float m_MaxDamage = 100.0f; // at the blast centre
    float m_ExplosionForce = 100.0f;
    float m_MaxLifeTime = 2.0f;     // seconds before an undetonated shell vanishes
    float m_ExplosionRadius = 5.0f; // world units; must be > 0
    std::string tankName;           // the name of the gun that fired it

    void describe(FieldVisitor& f) override;

    void start() override;
    void onTriggerEnter(Collider* other) override;

    void checkShellCollider(Collider* other);
    float CalculateDamage(const glm::vec3& targetPosition) const;

private:
    bool m_Detonated = false; // a second contact in the same step must not blast again
};

} // namespace tb
