#pragma once
// A destroyed tank leaves a burning wreck where it died: a charred hull with its turret knocked
// askew, scattered debris, fire and smoke, for some seconds after the death explosion. A wreck
// goes early when its tank comes back (the slot is reset for a retry).
#include <vector>

#include "battle/TankWatch.h"
#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Prefab.h"
#include "platform/core/Ref.h"

namespace tb {

class Wreck : public Component {
public:
    Asset<Prefab> wreckPrefab;
    float wreckSeconds = 8.0f;

    void describe(FieldVisitor& f) override;
    void lateUpdate() override;

    int wrecks() const { return static_cast<int>(wrecks_.size()); }

private:
    struct Burning {
        Ref<GameObject> wreck;
        Ref<GameObject> tank;
        float age;
    };
    TankWatch watch_;
    std::vector<Burning> wrecks_;
};

} // namespace tb
