/*
 * Adds thirteen component types to the ComponentRegistry through one function, which keeps no
 * state of its own and creates no component.
 */
#include "battle/BattleUiModule.h"

#include "battle/AutoAimMarker.h"
#include "battle/CameraShake.h"
#include "battle/DamageNumbers.h"
#include "battle/EnemiesLeftCounter.h"
#include "battle/FireChargeRing.h"
#include "battle/FocusPause.h"
#include "battle/HitFlash.h"
#include "battle/MissionClock.h"
#include "battle/MuzzleFlash.h"
#include "battle/OccluderFade.h"
#include "battle/ResultBanner.h"
#include "battle/ThreatIndicators.h"
#include "battle/Wreck.h"
#include "platform/core/ComponentType.h"

namespace tb {

// Each type is passed as a template argument and its header is included above, so a new component
// needs both an include and a line here; one left out is not registered by this function.
void registerBattleUiComponents() {
    ComponentRegistry::add<FireChargeRing>();
    ComponentRegistry::add<ThreatIndicators>();
    ComponentRegistry::add<EnemiesLeftCounter>();
    ComponentRegistry::add<MissionClock>();
    ComponentRegistry::add<AutoAimMarker>();
    ComponentRegistry::add<ResultBanner>();
    ComponentRegistry::add<FocusPause>();
    ComponentRegistry::add<HitFlash>();
    ComponentRegistry::add<DamageNumbers>();
    ComponentRegistry::add<CameraShake>();
    ComponentRegistry::add<Wreck>();
    ComponentRegistry::add<MuzzleFlash>();
    ComponentRegistry::add<OccluderFade>();
}

} // namespace tb
