#include "battle/BattleUiModule.h"

#include "battle/AutoAimMarker.h"
#include "battle/EnemiesLeftCounter.h"
#include "battle/FireChargeRing.h"
#include "battle/FocusPause.h"
#include "battle/MissionClock.h"
#include "battle/ResultBanner.h"
#include "battle/ThreatIndicators.h"
#include "platform/core/ComponentType.h"

namespace tb {

void registerBattleUiComponents() {
    ComponentRegistry::add<FireChargeRing>();
    ComponentRegistry::add<ThreatIndicators>();
    ComponentRegistry::add<EnemiesLeftCounter>();
    ComponentRegistry::add<MissionClock>();
    ComponentRegistry::add<AutoAimMarker>();
    ComponentRegistry::add<ResultBanner>();
    ComponentRegistry::add<FocusPause>();
}

} // namespace tb
