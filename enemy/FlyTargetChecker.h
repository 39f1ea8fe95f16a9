#pragma once
// The target of an air strike: a flyer tagged "EnemyProperty" reaching it loses the mission.
#include "core/MapList.h"
#include "platform/core/Asset.h"
#include "platform/core/Component.h"

namespace tb {

class FlyTargetChecker : public Component {
public:
    Asset<MapList> mapList; // the mission catalog
    int mapId = 1;          // this scene's mission number, 1-based

    void describe(FieldVisitor& f) override;
    void onTriggerEnter(Collider* other) override;
};

} // namespace tb
