#include "battle/UIDirectionControl.h"

#include "platform/core/GameObject.h"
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
    if (m_UseRelativeRotation) transform().setRotation(m_RelativeRotation);
}

} // namespace tb
