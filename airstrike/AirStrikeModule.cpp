/*
 * Adds the two flyers, their two controllers, the countdown label's pulse and the rotor dust to
 * the component registry, in a single call that registerAllComponents makes beside those of the
 * other modules.
 */
#include "airstrike/AirStrikeModule.h"

#include "airstrike/CountDownPulse.h"
#include "airstrike/HelicopterFly.h"
#include "airstrike/HelicopterFlyManager.h"
#include "airstrike/RocketFly.h"
#include "airstrike/RocketManager.h"
#include "airstrike/RotorWash.h"
#include "platform/core/ComponentType.h"

namespace tb {

void registerAirStrikeComponents() {
    ComponentRegistry::add<HelicopterFly>();
    ComponentRegistry::add<HelicopterFlyManager>();
    ComponentRegistry::add<RocketFly>();
    ComponentRegistry::add<RocketManager>();
    ComponentRegistry::add<CountDownPulse>();
    ComponentRegistry::add<RotorWash>();
}

} // namespace tb
