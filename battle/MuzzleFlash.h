#pragma once
// Every shot shows: a flash of fire and smoke at the muzzle and the turret kicked back along the
// barrel, springing forward again in a fraction of a second.
#include <vector>

#include <glm/glm.hpp>

#include "battle/TankWatch.h"
#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Prefab.h"
#include "platform/core/Ref.h"

namespace tb {

class MuzzleFlash : public Component {
public:
    Asset<Prefab> flashPrefab; // a short particle burst, removed after flashSeconds
    float flashSeconds = 0.6f;
    float recoilDistance = 0.35f; // world units the turret moves back
    float recoilSeconds = 0.18f;

    void describe(FieldVisitor& f) override;
    void lateUpdate() override;

    int recoiling() const { return static_cast<int>(recoils_.size()); }

private:
    struct Recoil {
        Ref<GameObject> turret;
        glm::vec3 home; // the turret's own local position
        float age;
    };
    TankWatch watch_;
    std::vector<Recoil> recoils_;
};

} // namespace tb
