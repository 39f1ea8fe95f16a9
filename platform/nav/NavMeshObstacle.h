#pragma once
// Something that navigation agents steer around without being an agent itself: the player's tank,
// which the player drives. It follows its object and takes part in the crowd's avoidance, so enemy
// tanks that chase it stop against it instead of driving into it.
#include <memory>

#include "platform/core/Component.h"

namespace tb {

class NavAgent;

class NavMeshObstacle : public Component {
public:
    float radius = 1.4f;
    void describe(FieldVisitor& f) override;
    void onEnable() override;
    void onDisable() override;

    // Called by the navigation system before each crowd update.
    void syncToCrowd();
    void detachFromCrowd();

private:
    NotCopied<std::shared_ptr<NavAgent>> agent_;
};

} // namespace tb
