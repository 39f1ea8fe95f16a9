/*
 * Hands three component types to the registry through one free function, so its callers need none
 * of their headers.
 */
#include "battle/DirectorModule.h"

#include "battle/CameraControl.h"
#include "battle/GameManager.h"
#include "battle/UIDirectionControl.h"
#include "platform/core/ComponentType.h"

namespace tb {

void registerDirectorComponents() {
    ComponentRegistry::add<GameManager>();
    ComponentRegistry::add<CameraControl>();
    ComponentRegistry::add<UIDirectionControl>();
}

} // namespace tb
