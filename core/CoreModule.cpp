#include "core/CoreModule.h"

#include "core/GameSettings.h"
#include "platform/core/ComponentType.h"

namespace tb {

void registerCoreComponents() { ComponentRegistry::add<GameSettings>(); }

} // namespace tb
