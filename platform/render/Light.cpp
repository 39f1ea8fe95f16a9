/*
 * Lists the light's editable fields for a visitor and keeps enabled lights in a shared live list,
 * from which main picks the frame's light.
 */
#include "platform/render/Light.h"

#include "platform/core/LiveList.h"

namespace tb {

void Light::describe(FieldVisitor& f) {
    f.field("color", color);
    f.field("intensity", intensity);
    f.field("shadows", shadows);
    f.field("ambientSky", ambientSky);
    f.field("ambientGround", ambientGround);
    f.field("fogStart", fogStart);
    f.field("fogEnd", fogEnd);
}

void Light::onEnable() { LiveList<Light>::add(this); }
void Light::onDisable() { LiveList<Light>::remove(this); }
// Takes the front of the list when several lights are enabled, and null when none is.
Light* Light::main() {
    auto& lights = LiveList<Light>::all();
    return lights.empty() ? nullptr : lights.front();
}

} // namespace tb
