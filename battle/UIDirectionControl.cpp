#include "battle/UIDirectionControl.h"

#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"

namespace tb {

void UIDirectionControl::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("m_UseRelativeRotation", m_UseRelativeRotation);
}

void UIDirectionControl::start() {
    if (Transform* parent = transform().parent()) m_RelativeRotation = parent->localRotation();
}

void UIDirectionControl::update() {
    // It turns a world-space bar, which only the picture shows (touches never land on world
    // canvases): not when nothing shows or writes the scene's look.
    if (m_UseRelativeRotation && Runtime::current().lookSeen()) transform().setRotation(m_RelativeRotation);
}

} // namespace tb
