#include "battle/TankHealth.h"

#include <algorithm>

#include "battle/TankWatch.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/audio/AudioSourceComponent.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace tb {

void TankHealth::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("m_StartingHealth", m_StartingHealth);
    f.field("m_Slider", m_Slider);
    f.field("m_FillImage", m_FillImage);
    f.field("m_FullHealthColor", m_FullHealthColor);
    f.field("m_ZeroHealthColor", m_ZeroHealthColor);
    f.field("m_ExplosionPrefab", m_ExplosionPrefab);
}

void TankHealth::awake() {
    // One explosion per tank, made once and reused; a separate object, so it plays on after the
    // tank has been deactivated.
    if (!m_ExplosionPrefab) return;
    GameObject* explosion = Runtime::current().instantiate(*m_ExplosionPrefab);
    m_ExplosionInstance = explosion;
    m_ExplosionParticles = explosion->getComponent<ParticleSystem>();
    m_ExplosionAudio = explosion->getComponent<AudioSourceComponent>();
    explosion->setActive(false);
}

void TankHealth::onEnable() {
    m_Dead = false;
    m_CurrentHealth = m_StartingHealth;
    TankWatch::tankChanged();
    // The bar's range follows the hit points, so a tank variant states its health once.
    if (m_Slider) {
        m_Slider->minValue = 0.0f;
        m_Slider->maxValue = m_StartingHealth;
    }
    SetHealthUI();
}

void TankHealth::TakeDamage(float amount) {
    // No lower bound: hits on a dead tank only lower the number.
    m_CurrentHealth -= amount;
    TankWatch::tankChanged();
    SetHealthUI();
    if (m_CurrentHealth <= 0.0f && !m_Dead) OnDeath();
}

bool TankHealth::isNoDamage() const { return m_CurrentHealth == m_StartingHealth; }

void TankHealth::SetHealthUI() {
    float ratio = std::clamp(m_CurrentHealth / m_StartingHealth, 0.0f, 1.0f);
    if (m_Slider) m_Slider->setValue(m_CurrentHealth);
    if (m_FillImage) {
        m_FillImage->color = m_ZeroHealthColor + (m_FullHealthColor - m_ZeroHealthColor) * ratio;
        m_FillImage->fillAmount = ratio;
    }
}

void TankHealth::OnDeath() {
    m_Dead = true;
    TankWatch::tankChanged();
    if (m_ExplosionInstance) {
        m_ExplosionInstance->transform().setPosition(transform().position());
        m_ExplosionInstance->setActive(true);
        if (m_ExplosionParticles) m_ExplosionParticles->play();
        if (m_ExplosionAudio) m_ExplosionAudio->play();
    }
    // An inactive tank is what the battle counts as gone.
    gameObject().setActive(false);
}

} // namespace tb
