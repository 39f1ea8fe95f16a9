/*
 * Adds three sound component types to the ComponentRegistry, one call per type; it creates no
 * component and plays nothing.
 */
#include "audio/AudioServicesModule.h"

#include "audio/MusicManager.h"
#include "audio/UIAudioManager.h"
#include "audio/UIButtonAudio.h"
#include "platform/core/ComponentType.h"

namespace tb {

void registerAudioServiceComponents() {
    ComponentRegistry::add<MusicManager>();
    ComponentRegistry::add<UIAudioManager>();
    ComponentRegistry::add<UIButtonAudio>();
}

} // namespace tb
