#pragma once
// A ring around the on-screen fire button that fills as the player's gun charges: empty while the
// gun rests, the charge fraction (minimum to maximum launch force) while the button is held, and
// empty when the battle has no player tank. It drives the radial fill of the Image on its object.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace tb {

class Image;
class TankShooting;

class FireChargeRing : public Component {
public:
    void awake() override;
    void lateUpdate() override; // after the guns have charged this frame

    // The share of the charge between the gun's minimum and maximum launch force, 0..1; 0 when the
    // gun is absent or its forces leave no range.
    static float chargeFraction(const TankShooting* gun);

private:
    TankShooting* playerGun() const;

    Ref<Image> m_Ring;
};

} // namespace tb
