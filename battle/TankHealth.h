#pragma once
// The hit points of a tank (air strike flyers included): the health bar, and at zero a death
// explosion and the deactivation of the tank, which is how the battle sees that a tank is gone.
#include <glm/glm.hpp>

#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Prefab.h"

namespace tb {

class AudioSourceComponent;
class Image;
class ParticleSystem;
class Slider;

class TankHealth : public Component {
public:
    float m_StartingHealth = 100.0f; // hit points at every activation; must be > 0
    Ref<Slider> m_Slider;            // the bar on the tank's world-space canvas, range 0..m_StartingHealth
    Ref<Image> m_FillImage;          // the bar's fill
    glm::vec4 m_FullHealthColor{0.0f, 1.0f, 0.0f, 1.0f};
    glm::vec4 m_ZeroHealthColor{1.0f, 0.0f, 0.0f, 1.0f};
    Asset<Prefab> m_ExplosionPrefab; // particle effect and audio source on its root

    void describe(FieldVisitor& f) override;

    void awake() override;
    void onEnable() override;

    void TakeDamage(float amount);
    // True while the tank still has exactly its starting hit points.
    bool isNoDamage() const;
    void SetHealthUI();
    void OnDeath();

    float currentHealth() const { return m_CurrentHealth; }
    bool isDead() const { return m_Dead; }
    GameObject* explosionInstance() const { return m_ExplosionInstance.get(); }

private:
    Ref<AudioSourceComponent> m_ExplosionAudio;
    Ref<ParticleSystem> m_ExplosionParticles;
    Ref<GameObject> m_ExplosionInstance; // one per tank, reused at every death, not a child of the tank
    float m_CurrentHealth = 0.0f;
    bool m_Dead = false;
};

} // namespace tb
