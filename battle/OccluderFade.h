#pragma once
// Nothing hides the player: scenery between the camera and the player's tank (a roof, a wall)
// fades out while it is in the way and back in once it is not. The sight lines run from a few
// points of the tank back along the camera's view; each drawn part of the scenery that one of them
// passes through is faded together with the parts under it (a house's roof, door and windows).
// Headless without a dump (nothing shows or writes the scene's look) nothing is faded.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace tb {

class MeshRenderer;

class OccluderFade : public Component {
public:
    Ref<GameObject> scenery;  // the root of the scenery that may be faded
    float fadedAlpha = 0.28f; // opacity of a part in the way
    float fadeSpeed = 4.0f;   // opacity per second, out and back
    float sightHeight = 1.0f; // above the tank's base
    float sightSpread = 1.1f; // the side points, left and right of the tank's centre

    void describe(FieldVisitor& f) override;
    void lateUpdate() override; // after the camera has moved

    int fadedCount() const;

    // Whether the ray from `origin` along `direction` (unit) passes through the renderer's box
    // within `length`.
    static bool rayHitsBox(const MeshRenderer& renderer, glm::vec3 origin, glm::vec3 direction, float length);

    struct Part {
        MeshRenderer* renderer = nullptr;
        std::uint64_t boundAt = 0; // transform stamp the bounds were taken at; 0: not yet
        glm::vec3 centre{0.0f};
        float reach = 0.0f;
        glm::mat4 toBox{1.0f}; // world to the box's own space
        glm::vec3 offset{0.0f}, size{0.0f};
        int mesh = 0;
    };

private:
    static bool rayHitsBox(const MeshRenderer& renderer, const glm::mat4& toBox, glm::vec3 origin,
                           glm::vec3 direction, float length);

    struct Faded {
        Ref<MeshRenderer> renderer;
        float ownAlpha;
        bool inTheWay;
    };
    void markInTheWay(GameObject& part);

    std::vector<Faded> faded_;
    // The scenery's drawn parts, gathered again whenever objects come, go or change activation,
    // each with its bounds, worked out again when its pose, offset, size or shape changes.
    struct SceneryParts {
        std::uint64_t stamp = 0;
        const GameObject* root = nullptr;
        std::vector<Part> parts;
    };
    NotCopied<SceneryParts> sceneryParts_;
};

} // namespace tb
