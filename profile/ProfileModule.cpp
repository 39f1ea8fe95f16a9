/*
 * Adds the save service and its failure notice to the component registry in one call.
 */
#include "profile/ProfileModule.h"

#include "platform/core/ComponentType.h"
#include "profile/PlayeDataManager.h"
#include "profile/SaveFailedHint.h"

namespace tb {

void registerProfileComponents() {
    ComponentRegistry::add<PlayeDataManager>();
    ComponentRegistry::add<SaveFailedHint>();
}

} // namespace tb
