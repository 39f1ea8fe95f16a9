#pragma once
// The gun of every tank. On the player's tank the fire button charges and fires shells and
// auto-aim turns the turret towards the nearest live enemy; on enemy tanks the navigation component
// drives the same gun through enemyCheckFire.
#include <string>
#include <vector>

#include "platform/audio/AudioClipAsset.h"
#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Prefab.h"
#include "platform/ui/PointerEvents.h"

namespace tb {

class AudioSourceComponent;
class Button;
class Rigidbody;
class Slider;
class TankManager;
class TankMovement;

class TankShooting : public Component {
public:
    TankShooting();
    TankShooting(const TankShooting& other);
    ~TankShooting() override;

    int m_PlayerNumber = 1;                    // selects the named input button "Fire" + number
    Asset<Prefab> m_Shell;                     // rigid body, trigger collider and ShellExplosion
    Ref<GameObject> m_FireTransform;           // normal muzzle; its forward is every shot's direction
    Ref<GameObject> m_FireTransform_HalfSpeed; // muzzle above 0.3 of full speed
    Ref<GameObject> m_FireTransform_FullSpeed; // muzzle above 0.6 of full speed
    Ref<Slider> m_AimSlider;                   // the charge indicator
    Ref<AudioSourceComponent> m_ShootingAudio;
    Asset<AudioClip> m_ChargingClip;
    Asset<AudioClip> m_FireClip;
    float m_MinLaunchForce = 15.0f;
    float m_MaxLaunchForce = 30.0f;
    float m_MaxChargeTime = 0.75f;
    std::string tankName;                  // handed to every shell: "tank_0" or "enemy"
    Ref<Button> fireBtn;                   // on-screen fire button, the player's gun only
    float fireGap = 0.5f;                  // minimum seconds between two shots
    bool enemy = false;                    // enemy guns are driven by their navigation component
    float m_ShellDamage = 100.0f;          // rating shown in the garage only
    Ref<GameObject> m_Tower;               // the turret that auto-aim turns
    std::vector<TankManager> m_EnemyTanks; // the enemy slots, handed over by the battle director
    float autoAimDistance = 40.0f;
    float autoAimGap = 0.1f;
    bool m_AutoAim = true;

    void describe(FieldVisitor& f) override;

    void onEnable() override;
    void start() override;
    void update() override;

    void OnFireBtnDown(PointerEventData& pointData);
    void OnFireBtnUp(PointerEventData& pointData);
    void CheckFire();
    void Fire();
    void autoAim();

    // Enemy side: one aiming step towards a target `distance` units away, and the release.
    void enemyCheckFire(float distance);
    void enemyFire();
    // Aimed enemy fire: one step of pressing and charging towards `force`, letting go once it is
    // reached and `release` allows; true in the frame the shell leaves. A charge that is not called
    // on stays where it is.
    bool enemyChargeTo(float force, bool release);

    float currentLaunchForce() const { return m_CurrentLaunchForce; }
    bool fired() const { return m_Fired; }
    float lastShotTime() const { return lastFireTime; }
    // Whether the gun's gap since the last shot is still running (an enemy's charge then waits).
    bool inFireGap() const;
    float chargeSpeed() const { return m_ChargeSpeed; }
    // The enemy slot the turret was last turned to by auto-aim, where the next shot goes; -1 when
    // auto-aim has no target (off, no active enemy, or the nearest beyond autoAimDistance).
    int autoAimTarget() const { return autoAimTarget_; }

private:
    std::string m_FireButton;
    float m_CurrentLaunchForce = 15.0f;
    float m_ChargeSpeed = 0.0f;
    bool m_Fired = false;
    Ref<Rigidbody> m_RigidBody;
    Ref<TankMovement> movement;
    float lastFireTime = 0.0f;
    float lastAutoAimTime = 0.0f;
    bool fireBtnFirstDown = false;    // the button went down and no charge has started since
    bool fireBtnDown = false;         // the button is held
    bool fireBtnUp = false;           // the button was released after being held
    int enemyDirectFireDistance = 15; // closer targets are shot at once with the minimum force
    int autoAimTarget_ = -1;
};

} // namespace tb
