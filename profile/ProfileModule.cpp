#include "profile/ProfileModule.h"

#include "platform/core/ComponentType.h"
#include "profile/PlayeDataManager.h"

namespace tb {

void registerProfileComponents() { ComponentRegistry::add<PlayeDataManager>(); }

} // namespace tb
