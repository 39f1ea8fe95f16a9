/*
 * Registers the UI's component types with ComponentRegistry in one call. Selectable, the base of
 * Button, Toggle and Slider, is not registered itself; a type left out of the list is not added by
 * this call.
 */
#include "platform/core/ComponentType.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiSystem.h"

namespace tb {

void registerUiComponents() {
    ComponentRegistry::add<RectTransform>();
    ComponentRegistry::add<Canvas>();
    ComponentRegistry::add<Image>();
    ComponentRegistry::add<Text>();
    ComponentRegistry::add<Button>();
    ComponentRegistry::add<Toggle>();
    ComponentRegistry::add<Slider>();
    ComponentRegistry::add<EventTrigger>();
}

} // namespace tb
