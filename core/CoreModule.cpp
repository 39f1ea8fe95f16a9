/*
 * Adds the core components to the registry, LocalizedText as well as GameSettings.
 */
#include "core/CoreModule.h"

#include "core/GameSettings.h"
#include "core/LocalizedText.h"
#include "platform/core/ComponentType.h"

namespace tb {

void registerCoreComponents() {
    ComponentRegistry::add<GameSettings>();
    ComponentRegistry::add<LocalizedText>();
}

} // namespace tb
