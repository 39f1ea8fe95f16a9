/*
 * Adds both mission dialog components, the dialog and the earned-before mark, to the component
 * registry.
 */
#include "mission_ui/MissionUiModule.h"

#include "mission_ui/EarnedBeforeMedal.h"
#include "mission_ui/LevelDailogManager.h"
#include "platform/core/ComponentType.h"

namespace tb {

void registerMissionUiComponents() {
    ComponentRegistry::add<LevelDailogManager>();
    ComponentRegistry::add<EarnedBeforeMedal>();
}

} // namespace tb
