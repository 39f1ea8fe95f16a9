#pragma once
// One tank slot of a mission scene: where its tank spawns, which template it is made from, its
// colour, and for enemies the patrol it starts on. The battle director fills in the instance; the
// slot then sets the tank up, puts it back at its spawn point and switches its controls as a whole.
// What a slot switches depends on the instance's tag: "Player" (driving, gun, canvas),
// "EnemyProperty" (gun, canvas; never navigates) or any other tag (navigation, gun, canvas).
#include <string>

#include <glm/glm.hpp>

#include "platform/core/Asset.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Prefab.h"
#include "platform/core/Ref.h"

namespace tb {

class TankMovement;
class TankShooting;
class EnemyNavScript;
class NavMeshAgent;

class TankManager {
public:
    glm::vec4 m_PlayerColor{1.0f};   // tint of "Enemy" meshes; colour of the player's name
    Ref<GameObject> m_SpawnPoint;    // where the tank is created and reset to
    int m_PlayerNumber = 0;          // 1-based number within the slot array (set by the director)
    std::string m_ColoredPlayerText; // the player's name in a colour tag (player slots)
    Ref<GameObject> m_Instance;      // the spawned tank (set by the director)
    int m_Wins = 0;                  // shown in the director's end log line
    Asset<Prefab> m_TankPrefab;      // player slot 0 uses the tank chosen in the garage instead
    Ref<GameObject> m_EnemyPatrol;   // parent of the patrol points, in child order
    int startPatrolIndex = 0;        // the patrol point an enemy heads for first
    // Seconds without contact before the enemy drives to the player's base to look (a reserve held
    // back for a later wave waits longer); below 0 the template's own.
    float huntAfterSeconds = -1.0f;

    void describe(FieldVisitor& f);

    void Setup();
    void SetupPlayer();
    void SetupEnemy();
    // Back to the spawn point; deactivated and activated again so every component restarts.
    void Reset();
    void EnableControl();
    void DisableControl();
    // The enemy's remaining path distance, or -1 while patrolling or unknown.
    float getNavDistance() const;

    TankShooting* shooting() const { return m_Shooting.get(); }
    // The gun of the tank in the slot now (m_Instance's getComponent<TankShooting>()): the one found
    // at setup while it is still that tank's, without searching its components every frame.
    TankShooting* instanceGun() const;
    TankMovement* movement() const { return m_Movement.get(); }
    EnemyNavScript* enemyNav() const { return m_EnemyNav.get(); }

private:
    Ref<TankMovement> m_Movement;
    Ref<TankShooting> m_Shooting;
    Ref<GameObject> m_CanvasGameObject;
    Ref<EnemyNavScript> m_EnemyNav;
    Ref<NavMeshAgent> navMeshAgent;
};

} // namespace tb
