/*
 * Forwards every collider entering its trigger to loseMissionOnArrival, with "EnemyCar" and the
 * described mission fields, without filtering here.
 */
#include "enemy/EnemyTargetReachedScript.h"

#include "enemy/DefendedVolume.h"

namespace tb {

void EnemyTargetReachedScript::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("mapList", mapList);
    f.field("mapId", mapId);
}

void EnemyTargetReachedScript::onTriggerEnter(Collider* other) {
    loseMissionOnArrival(mapList, mapId, other, "EnemyCar");
}

} // namespace tb
