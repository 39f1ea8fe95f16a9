/*
 * Runs a gun's cycle of press, charge, release and pause, with one shared Fire at its end. A
 * player's gun is driven by update, which aims the tower and then reads the buttons in CheckFire;
 * an enemy's gun is driven from outside through enemyCheckFire or enemyChargeTo, which work the
 * same button latches and end in enemyFire. Both paths share the launch force, m_Fired and the
 * time of the last shot. start must have run before a charge can grow, since it works out the
 * charge speed.
 */
#include "battle/TankShooting.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "battle/ShellExplosion.h"
#include "battle/TankManager.h"
#include "battle/TankMovement.h"
#include "battle/TankWatch.h"
#include "platform/audio/AudioSourceComponent.h"
#include "platform/core/GameTime.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Selectable.h"

namespace tb {

namespace {

// Top speed assumed for tanks without a driving component.
constexpr float kDefaultTopSpeed = 12.0f;
// A path this much longer than the straight line counts instead of it for auto-aim.
constexpr float kDetourRatio = 1.3f;
// Force gained per world unit of distance beyond the direct-fire range, inverted.
constexpr double kEnemyForcePerDistance = 0.4;

const char* trueFalse(bool value) { return value ? "True" : "False"; }

} // namespace

TankShooting::TankShooting() = default;
// Copies the running state too: a gun copied in mid-charge has its source's force and latches
// until onEnable resets them, and keeps the source's last shot time beyond that.
TankShooting::TankShooting(const TankShooting& other) = default;
TankShooting::~TankShooting() = default;

void TankShooting::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("m_PlayerNumber", m_PlayerNumber);
    f.field("m_Shell", m_Shell);
    f.field("m_FireTransform", m_FireTransform);
    f.field("m_FireTransform_HalfSpeed", m_FireTransform_HalfSpeed);
    f.field("m_FireTransform_FullSpeed", m_FireTransform_FullSpeed);
    f.field("m_AimSlider", m_AimSlider);
    f.field("m_ShootingAudio", m_ShootingAudio);
    f.field("m_ChargingClip", m_ChargingClip);
    f.field("m_FireClip", m_FireClip);
    f.field("m_MinLaunchForce", m_MinLaunchForce);
    f.field("m_MaxLaunchForce", m_MaxLaunchForce);
    f.field("m_MaxChargeTime", m_MaxChargeTime);
    f.field("tankName", tankName);
    f.field("fireBtn", fireBtn);
    f.field("fireGap", fireGap);
    f.field("enemy", enemy);
    f.field("m_ShellDamage", m_ShellDamage);
    f.field("m_Tower", m_Tower);
    f.field("m_EnemyTanks", m_EnemyTanks);
    f.field("autoAimDistance", autoAimDistance);
    f.field("autoAimGap", autoAimGap);
    f.field("m_AutoAim", m_AutoAim);
}

void TankShooting::onEnable() {
    // Drops a charge that was cut short by a deactivation. lastFireTime is left alone, so the
    // pause after a shot goes on counting across a restart.
    m_CurrentLaunchForce = m_MinLaunchForce;
    if (m_AimSlider) m_AimSlider->setValue(m_MinLaunchForce);
    // A shot that was already fired stays fired; only the button latches start afresh.
    fireBtnUp = false;
    fireBtnFirstDown = false;
    fireBtnDown = false;
    autoAimTarget_ = -1; // a fresh tank has picked nobody yet
}

void TankShooting::start() {
    if (m_AimSlider) {
        m_AimSlider->minValue = m_MinLaunchForce;
        m_AimSlider->maxValue = m_MaxLaunchForce;
        // The value set before the range was known is brought into the new range.
        m_AimSlider->setValueWithoutNotify(m_AimSlider->value());
    }
    m_RigidBody = getComponent<Rigidbody>();
    movement = getComponent<TankMovement>();
    // Built once, so m_PlayerNumber must be set before start runs; a later change does not reach
    // the button name.
    m_FireButton = "Fire" + std::to_string(m_PlayerNumber);
    // Force gained per second, so that a full charge takes m_MaxChargeTime, which must be above 0.
    // With limits of 15 and 30 and a time of 0.75 it is 20 per second.
    m_ChargeSpeed = (m_MaxLaunchForce - m_MinLaunchForce) / m_MaxChargeTime;
    if (fireBtn) {
        GameObject& button = fireBtn->gameObject();
        auto* trigger = button.getComponent<EventTrigger>();
        // An existing trigger is reused and only appended to, so entries that are already on the
        // button keep working.
        if (!trigger) trigger = button.addComponent<EventTrigger>();
        // The button is a separate object and its callbacks may run when the gun is gone, so they
        // hold a Ref and test it instead of keeping a bare this.
        Ref<TankShooting> self(this);
        EventTrigger::Entry press;
        press.eventID = EventTriggerType::PointerDown;
        press.callback.push_back([self](PointerEventData& e) {
            if (self) self->OnFireBtnDown(e);
        });
        trigger->triggers.push_back(std::move(press));
        EventTrigger::Entry release;
        release.eventID = EventTriggerType::PointerUp;
        release.callback.push_back([self](PointerEventData& e) {
            if (self) self->OnFireBtnUp(e);
        });
        trigger->triggers.push_back(std::move(release));
    }
}

void TankShooting::OnFireBtnDown(PointerEventData& pointData) {
    Log::info("on Fire btn Down");
    // Clears the release left over from the previous shot. The first-down latch is used up by the
    // frame that starts the charge, while fireBtnDown lasts until the finger lifts.
    fireBtnUp = false;
    fireBtnFirstDown = true;
    fireBtnDown = true;
}

void TankShooting::OnFireBtnUp(PointerEventData& pointData) {
    Log::info("point down up");
    // A release without a press of its own is ignored, for example after onEnable has cleared the
    // latches under a held finger.
    if (!fireBtnDown) return;
    Log::info("onFireBtnUp");
    fireBtnDown = false;
    fireBtnUp = true;
}

void TankShooting::update() {
    // Enemy guns are driven by their navigation component.
    if (enemy) return;
    autoAim();
    // The bar shows a charge only in frames that raise it again.
    if (m_AimSlider) m_AimSlider->setValue(m_MinLaunchForce);
    CheckFire();
}

void TankShooting::CheckFire() {
    // Presses and taps during the gap stay latched and are acted on once it has passed.
    if (Time::time() - lastFireTime < fireGap) return;
    // The order of the branches matters. A full charge fires by itself before the buttons are
    // looked at, and m_Fired then blocks further charging until a new press. A press is handled
    // before a release, so a tap that begins and ends between two frames starts the charge in one
    // frame and fires at minimum force in the next.
    if (m_CurrentLaunchForce >= m_MaxLaunchForce && !m_Fired) {
        m_CurrentLaunchForce = m_MaxLaunchForce;
        Fire();
    } else if (Input::getButtonDown(m_FireButton) || fireBtnFirstDown) {
        m_Fired = false;
        fireBtnFirstDown = false;
        m_CurrentLaunchForce = m_MinLaunchForce;
        if (m_ShootingAudio) {
            m_ShootingAudio->clip = m_ChargingClip;
            m_ShootingAudio->play();
        }
    } else if ((Input::getButton(m_FireButton) || fireBtnDown) && !m_Fired) {
        // At 20 per second, a button held for half a second lifts a force of 15 to about 25. An
        // overshoot of the maximum is cut back by the first branch in the next frame.
        m_CurrentLaunchForce += m_ChargeSpeed * Time::deltaTime();
        if (m_AimSlider) m_AimSlider->setValue(m_CurrentLaunchForce);
    } else if ((Input::getButtonUp(m_FireButton) || fireBtnUp) && !m_Fired) {
        Fire();
    }
}

void TankShooting::Fire() {
    float now = Time::time();
    // A call inside the gap returns before anything changes, so the charge and m_Fired survive it.
    if (now - lastFireTime < fireGap) return;
    // The gap starts here, whether or not a shell can be created further down.
    lastFireTime = now;
    TankWatch::tankChanged();
    m_Fired = true;

    float speed = m_RigidBody ? glm::length(m_RigidBody->velocity()) : 0.0f;
    float topSpeed = movement ? movement->m_Speed : kDefaultTopSpeed;
    // Driving fast moves the muzzle forward so the tank does not run into its own shell.
    GameObject* muzzle = m_FireTransform.get();
    if (speed > 0.0f) {
        Log::info(fmt::format("shooting while moving.{}{}", speed, tankName));
        float ratio = speed / topSpeed;
        // With a top speed of 12, a speed of 8 gives 0.67 and the full-speed muzzle, 5 gives 0.42
        // and the half-speed one, and 3 gives 0.25 and stays with the normal one. Tanks that reach
        // these speeds need both extra muzzles set, because an empty one means no shell.
        if (ratio > 0.6f) muzzle = m_FireTransform_FullSpeed.get();
        else if (ratio > 0.3f) muzzle = m_FireTransform_HalfSpeed.get();
    } else {
        Log::info(fmt::format("shooting while stop.{}", tankName));
    }

    // m_FireTransform is needed even when another muzzle was chosen, because the direction of
    // flight comes from it.
    if (m_Shell && muzzle && m_FireTransform) {
        Transform& from = muzzle->transform();
        GameObject* shell = Runtime::current().instantiate(*m_Shell, from.position(), from.rotation());
        if (auto* explosion = shell->getComponent<ShellExplosion>()) explosion->tankName = tankName;
        // Every shot follows the normal muzzle's aim, plus half the tank's own speed.
        glm::vec3 direction = m_FireTransform->transform().forward();
        // Speed is a length without direction, so it adds force when reversing too: a launch force
        // of 20 at speed 8 gives 24.
        if (auto* body = shell->getComponent<Rigidbody>())
            body->setVelocity(direction * (m_CurrentLaunchForce + std::abs(0.5f * speed)));
    }
    if (m_ShootingAudio) {
        m_ShootingAudio->clip = m_FireClip;
        m_ShootingAudio->play();
    }
    // Without this reset, the next press after a full charge would find the force still at its
    // maximum and fire at once.
    m_CurrentLaunchForce = m_MinLaunchForce;
}

// Picks the nearest active enemy at most once per autoAimGap and turns the tower to it. Between
// picks the tower is not touched, and autoAimTarget_ keeps the chosen index into m_EnemyTanks, or
// -1 for nobody.
void TankShooting::autoAim() {
    if (!m_AutoAim) {
        autoAimTarget_ = -1;
        return;
    }
    float now = Time::time();
    if (now - lastAutoAimTime < autoAimGap) return;
    lastAutoAimTime = now;
    if (!m_Tower || m_EnemyTanks.empty()) return;

    glm::vec3 here = transform().position();
    float best = -1.0f;
    int bestIndex = 0;
    for (int i = 0; i < static_cast<int>(m_EnemyTanks.size()); ++i) {
        const TankManager& slot = m_EnemyTanks[static_cast<size_t>(i)];
        // A destroyed tank is deactivated by TankHealth::OnDeath, so this also passes over the
        // dead.
        if (!slot.m_Instance || !slot.m_Instance->activeSelf()) continue;
        float straight = glm::length(slot.m_Instance->transform().position() - here);
        float path = slot.getNavDistance();
        float distance = straight;
        // A chasing enemy behind a long detour is farther away than it looks.
        if (path >= 0.0f && path / straight > kDetourRatio) {
            Log::info(fmt::format("navDistance of i:{}:{}", i, path));
            distance = path;
        }
        // -1 means nothing found yet. The strict comparison leaves the lower index in place when
        // two enemies are equally far.
        if (best == -1.0f || best > distance) {
            best = distance;
            bestIndex = i;
        }
    }
    if (best == -1.0f) {
        autoAimTarget_ = -1;
        return;
    }

    Log::info(fmt::format("minIndex:{}minDistance:{}", bestIndex, best));
    Transform& tower = m_Tower->transform();
    if (best > autoAimDistance) {
        Log::info("look at the tank fwd");
        autoAimTarget_ = -1;
        tower.setRotation(transform().rotation());
    } else {
        Log::info(fmt::format("aim at enemey:{}", bestIndex));
        autoAimTarget_ = bestIndex;
        tower.lookAt(m_EnemyTanks[static_cast<size_t>(bestIndex)].m_Instance->transform().position(),
                     glm::vec3(0.0f, 1.0f, 0.0f));
    }
}

// Meant to be called repeatedly, as each call does one step: press, charge a little, or fire.
void TankShooting::enemyCheckFire(float distance) {
    if (Time::time() - lastFireTime < fireGap) {
        // Clearing m_Fired during the gap lets the first call after it press the button again.
        m_Fired = false;
        return;
    }
    // The enemy presses the virtual button as soon as the gun is ready.
    bool holding = fireBtnDown;
    if (!holding && !m_Fired) {
        fireBtnFirstDown = true;
        fireBtnDown = true;
        holding = true;
    }
    if (m_CurrentLaunchForce >= m_MaxLaunchForce && !m_Fired) {
        m_CurrentLaunchForce = m_MaxLaunchForce;
        enemyFire();
        return;
    }
    if (fireBtnFirstDown) {
        Log::info("enemy start aim!");
        m_Fired = false;
        fireBtnFirstDown = false;
        m_CurrentLaunchForce = m_MinLaunchForce;
        // The pressing call ends here, so the force is weighed against the distance from the next
        // call on.
        return;
    }
    // Let go once the force carries the shell far enough: 2.5 more per unit beyond direct range.
    float force = m_CurrentLaunchForce;
    // With a direct range of 20 and a target at 24, the force must rise more than 10 above the
    // minimum (10 * 0.4 = 4). Inside the direct range the right side is negative, so the uncharged
    // gun fires on the call after the press. For far targets the full-charge check above fires
    // first.
    if ((static_cast<double>(force) - static_cast<double>(m_MinLaunchForce)) * kEnemyForcePerDistance >
        static_cast<double>(distance) - static_cast<double>(enemyDirectFireDistance)) {
        enemyFire();
        return;
    }
    if (!holding || m_Fired) return;
    m_CurrentLaunchForce = force + m_ChargeSpeed * Time::deltaTime();
    float sliderValue = m_AimSlider ? m_AimSlider->value() : 0.0f;
    Log::info(
        fmt::format("enemy hold and aim!{}mAnimValue:{} enemy{}", m_CurrentLaunchForce, sliderValue, trueFalse(enemy)));
    if (m_AimSlider) {
        m_AimSlider->setValue(m_CurrentLaunchForce);
        sliderValue = m_AimSlider->value();
    }
    Log::info(fmt::format("enemy hold and aim!{}mAnimValue:{}", m_CurrentLaunchForce, sliderValue));
}

bool TankShooting::inFireGap() const { return Time::time() - lastFireTime < fireGap; }

// Charges one step per call towards the given force and returns true only in the call that fires.
// With release false the gun stays charged at that force until a later call lets it go.
bool TankShooting::enemyChargeTo(float force, bool release) {
    if (inFireGap()) {
        m_Fired = false;
        return false;
    }
    // Without the upper limit, a force beyond the gun's maximum could never be reached and the
    // shot would never leave.
    float wanted = std::clamp(force, m_MinLaunchForce, m_MaxLaunchForce);
    if (!fireBtnDown) {
        fireBtnDown = true;
        m_Fired = false;
        // A charge already above a newly lowered target is not reduced; only a fresh press goes
        // back to the minimum.
        m_CurrentLaunchForce = m_MinLaunchForce;
    } else if (m_CurrentLaunchForce < wanted) {
        m_CurrentLaunchForce = std::min(m_CurrentLaunchForce + m_ChargeSpeed * Time::deltaTime(), m_MaxLaunchForce);
    }
    if (m_AimSlider) m_AimSlider->setValue(m_CurrentLaunchForce);
    // Within half a frame's charge of the wanted force counts as there.
    if (!release || m_CurrentLaunchForce + 0.5f * m_ChargeSpeed * Time::deltaTime() < wanted) return false;
    // With steps of 0.4, a wanted 19.9 fires from 19.8, because 19.8 + 0.2 passes it; waiting for
    // the next step would overshoot to 20.2.
    enemyFire();
    return true;
}

void TankShooting::enemyFire() {
    Log::info(fmt::format("enemy fire{}", m_CurrentLaunchForce));
    // The latches are released before the shot, so the next call after the gap counts as a new
    // press.
    fireBtnFirstDown = false;
    fireBtnDown = false;
    if (m_AimSlider) m_AimSlider->setValue(m_MinLaunchForce);
    Fire();
}

} // namespace tb
