/*
 * Adds the battle's component types to the ComponentRegistry in one call. TankManager has no entry
 * although its header is included, because it is a plain class and not a Component.
 */
#include "battle/TankModule.h"

#include "battle/FixedJoystick.h"
#include "battle/Joystick.h"
#include "battle/ShellExplosion.h"
#include "battle/TankHealth.h"
#include "battle/TankManager.h"
#include "battle/TankMovement.h"
#include "battle/TankShooting.h"
#include "platform/core/ComponentType.h"

namespace tb {

void registerTankComponents() {
    ComponentRegistry::add<Joystick>();
    ComponentRegistry::add<FixedJoystick>();
    ComponentRegistry::add<TankMovement>();
    ComponentRegistry::add<TankHealth>();
    ComponentRegistry::add<ShellExplosion>();
    ComponentRegistry::add<TankShooting>();
}

} // namespace tb
