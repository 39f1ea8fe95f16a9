/*
 * Caches the parts of a spawned tank and then switches them as one unit, choosing the parts by the
 * tank's tag. Setup comes first: it reads m_Instance, fills the cached references and hands the
 * slot's values to the tank's components; Reset, EnableControl and DisableControl then work from
 * those references. A tank with a tag other than "Player" takes the enemy path in Setup. A part
 * that is needed but absent ends in a std::logic_error naming the tank and the part.
 */
#include "battle/TankManager.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "battle/TankMovement.h"
#include "battle/TankShooting.h"
#include "enemy/EnemyNavScript.h"
#include "platform/core/Log.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Canvas.h"

namespace tb {

namespace {

// A part that the tank's tag needs but its template lacks is an authoring fault: fail loudly.
template <class T>
T& require(const Ref<T>& ref, const Ref<GameObject>& instance, const char* what) {
    if (!ref) {
        std::string name = instance ? instance->name() : std::string("<none>");
        throw std::logic_error("tank slot: " + name + " has no " + what);
    }
    return *ref;
}

// Clamping first keeps a channel within two hex digits. 0.5 becomes 127.5 and rounds to 128, which
// SetupPlayer prints as 80.
int channelByte(float c) { return static_cast<int>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); }

} // namespace

void TankManager::describe(FieldVisitor& f) {
    f.field("m_PlayerColor", m_PlayerColor);
    f.field("m_SpawnPoint", m_SpawnPoint);
    f.field("m_PlayerNumber", m_PlayerNumber);
    f.field("m_ColoredPlayerText", m_ColoredPlayerText);
    f.field("m_Instance", m_Instance);
    f.field("m_Wins", m_Wins);
    f.field("m_TankPrefab", m_TankPrefab);
    f.field("m_EnemyPatrol", m_EnemyPatrol);
    f.field("startPatrolIndex", startPatrolIndex);
    f.field("huntAfterSeconds", huntAfterSeconds);
}

// m_Instance may have been replaced since Setup, so the cached gun counts only if it sits on the
// current tank. Otherwise the tank is searched, and the result is not cached.
TankShooting* TankManager::instanceGun() const {
    GameObject* tank = m_Instance.get();
    if (!tank) return nullptr;
    TankShooting* found = m_Shooting.get();
    return found && &found->gameObject() == tank ? found : tank->getComponent<TankShooting>();
}

void TankManager::Setup() {
    GameObject& tank = *m_Instance;
    m_Shooting = tank.getComponent<TankShooting>();
    m_Movement = tank.getComponent<TankMovement>();
    m_EnemyNav = tank.getComponent<EnemyNavScript>();

    Canvas* canvas = tank.getComponentInChildren<Canvas>();
    // A tank without a canvas passes Setup; the lack is reported only when its controls are
    // switched.
    m_CanvasGameObject = canvas ? &canvas->gameObject() : nullptr;

    std::vector<MeshRenderer*> renderers = tank.getComponentsInChildren<MeshRenderer>();

    if (tank.compareTag("Player")) SetupPlayer();
    else SetupEnemy();

    // Enemy tanks wear their slot's colour; the gun barrel ("Cylinder") and the markings that tell
    // one kind of enemy from another (parts named "Marking...") keep theirs.
    if (tank.compareTag("Enemy")) {
        for (MeshRenderer* renderer : renderers) {
            const std::string& part = renderer->gameObject().name();
            // With start position 0, rfind can match only at the front, so this is a prefix test:
            // "MarkingLeft" keeps its colour, "LeftMarking" is tinted.
            if (part != "Cylinder" && part.rfind("Marking", 0) != 0) renderer->color = m_PlayerColor;
        }
    }
}

void TankManager::SetupPlayer() {
    // The number has to arrive before the driving component's start, which builds its axis names
    // from it once. The gun does the same with its fire button name.
    require(m_Movement, m_Instance, "driving component").m_PlayerNumber = m_PlayerNumber;
    m_ColoredPlayerText = fmt::format("<color=#{:02X}{:02X}{:02X}>PLAYER {}</color>", channelByte(m_PlayerColor.r),
                                      channelByte(m_PlayerColor.g), channelByte(m_PlayerColor.b), m_PlayerNumber);
    TankShooting& gun = require(m_Shooting, m_Instance, "gun");
    gun.enemy = false;
    gun.m_PlayerNumber = m_PlayerNumber;
}

void TankManager::SetupEnemy() {
    require(m_Shooting, m_Instance, "gun").enemy = true;
    EnemyNavScript& nav = require(m_EnemyNav, m_Instance, "navigation component");
    nav.startPatrolIndex = startPatrolIndex;
    // 0 is a real setting; only a negative value leaves the template's time in place.
    if (huntAfterSeconds >= 0.0f) nav.huntAfterSeconds = huntAfterSeconds;
    // Not required at this point, because "EnemyProperty" tanks also pass through here and never
    // use the agent.
    navMeshAgent = m_Instance->getComponent<NavMeshAgent>();
}

void TankManager::Reset() {
    Log::info("Reset tank:" + require(m_Shooting, m_Instance, "gun").tankName);
    GameObject& tank = *m_Instance;
    // The move comes before the restart, so the activation steps already run at the spawn point.
    // Without a spawn point the tank restarts where it stands.
    if (m_SpawnPoint) {
        Transform& spawn = m_SpawnPoint->transform();
        tank.transform().setPositionAndRotation(spawn.position(), spawn.rotation());
    }
    // Off and on again: every component runs its deactivation and activation steps (hit points
    // refilled, driving inputs cleared).
    tank.setActive(false);
    tank.setActive(true);
}

void TankManager::EnableControl() {
    GameObject& tank = *m_Instance;
    if (tank.compareTag("Player")) {
        require(m_Movement, m_Instance, "driving component").setEnabled(true);
    } else if (tank.compareTag("EnemyProperty")) {
        // Flyers never navigate: their flight is an animation.
        require(m_EnemyNav, m_Instance, "navigation component").setEnabled(false);
    } else {
        require(navMeshAgent, m_Instance, "navigation agent").setEnabled(true);
        require(m_EnemyNav, m_Instance, "navigation component").setEnabled(true);
    }
    require(m_Shooting, m_Instance, "gun").setEnabled(true);
    require(m_CanvasGameObject, m_Instance, "canvas").setActive(true);
}

void TankManager::DisableControl() {
    GameObject& tank = *m_Instance;
    if (tank.compareTag("Player")) {
        require(m_Movement, m_Instance, "driving component").setEnabled(false);
    } else if (!tank.compareTag("EnemyProperty")) {
        // "EnemyProperty" tanks are left out because EnableControl keeps their navigation off as
        // well.
        require(navMeshAgent, m_Instance, "navigation agent").setEnabled(false);
        require(m_EnemyNav, m_Instance, "navigation component").setEnabled(false);
    }
    require(m_Shooting, m_Instance, "gun").setEnabled(false);
    require(m_CanvasGameObject, m_Instance, "canvas").setActive(false);
}

// TankShooting::autoAim takes a negative result as "no path known" and uses the straight line.
float TankManager::getNavDistance() const { return m_EnemyNav ? m_EnemyNav->getRemainDistance() : -1.0f; }

} // namespace tb
