#include "battle/BattleUiModule.h"

#include "battle/FireChargeRing.h"
#include "platform/core/ComponentType.h"

namespace tb {

void registerBattleUiComponents() { ComponentRegistry::add<FireChargeRing>(); }

} // namespace tb
