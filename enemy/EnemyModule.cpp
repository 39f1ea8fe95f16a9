/*
 * Adds the enemy components to the component registry, one call per type, so a new one needs its
 * own line here.
 */
#include "enemy/EnemyModule.h"

#include "enemy/EnemyNavScript.h"
#include "enemy/EnemyTargetReachedScript.h"
#include "enemy/FlyTargetChecker.h"
#include "platform/core/ComponentType.h"

namespace tb {

void registerEnemyComponents() {
    ComponentRegistry::add<EnemyNavScript>();
    ComponentRegistry::add<EnemyTargetReachedScript>();
    ComponentRegistry::add<FlyTargetChecker>();
}

} // namespace tb
