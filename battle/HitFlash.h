#pragma once
// A hit flashes the tank that took it: every part of the tank turns briefly towards white and
// glows, fading back to its own colour within a fraction of a second.
#include <vector>

#include <glm/glm.hpp>

#include "battle/TankWatch.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace tb {

class MeshRenderer;

class HitFlash : public Component {
public:
    float flashSeconds = 0.2f;
    float whiten = 0.75f; // share of white at the flash's peak
    float glow = 0.6f;    // extra emission at the peak

    void describe(FieldVisitor& f) override;
    void lateUpdate() override;

    int flashing() const { return static_cast<int>(lit_.size()); }

private:
    struct Lit {
        Ref<MeshRenderer> renderer;
        glm::vec4 color;
        float emissive;
        float left;
    };
    void flash(GameObject& tank);

    TankWatch watch_;
    std::vector<Lit> lit_;
};

} // namespace tb
