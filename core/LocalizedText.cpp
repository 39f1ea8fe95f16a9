/*
 * Looks the key up once, at start, and writes the result to the object's Text if it has one.
 */
#include "core/LocalizedText.h"

#include "core/I18n.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Graphic.h"

namespace tb {

void LocalizedText::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("key", key);
}

void LocalizedText::start() {
    if (Text* label = getComponent<Text>()) label->text = I18n::textOrKey(key);
}

} // namespace tb
