/*
 * Leaves the check of who arrived to loseMissionOnArrival, passing each entering collider along
 * with "EnemyProperty" and the mission fields.
 */
#include "enemy/FlyTargetChecker.h"

#include "enemy/DefendedVolume.h"

namespace tb {

void FlyTargetChecker::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("mapList", mapList);
    f.field("mapId", mapId);
}

void FlyTargetChecker::onTriggerEnter(Collider* other) { loseMissionOnArrival(mapList, mapId, other, "EnemyProperty"); }

} // namespace tb
