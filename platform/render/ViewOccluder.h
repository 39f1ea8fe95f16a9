#pragma once
// A face of an opaque box seen from the front (the battle's ground seen from the camera): whatever
// lies entirely behind its plane can show only where the face does not cover the view. The renderer
// leaves such instances out when the face covers the whole view (and the colour clear too, since
// every pixel then gets an opaque colour), and otherwise draws them only inside the rectangle the
// face leaves uncovered. A software rasteriser pays for hidden pixels nearly as much as for shaded
// ones: the apron under the ground cost about as much as the ground itself. Pure maths.
#include <glm/glm.hpp>

namespace tb {

struct OccluderView {
    glm::mat4 viewProj{1.0f};
    bool ortho = true;
    glm::vec3 eye{0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
};

class ViewOccluder {
public:
    // The face of the solid box `lo`..`hi` (local) under `model` that faces the camera, lies inside
    // the depth range and leaves the least of the viewport uncovered; invalid when no face faces
    // the camera inside the depth range or the face leaves all of the viewport uncovered.
    static ViewOccluder fromBox(const glm::mat4& model, const glm::vec3& lo, const glm::vec3& hi,
                                const OccluderView& view);

    bool valid() const { return valid_; }
    bool coversView() const { return valid_ && uncoveredMin_.x > uncoveredMax_.x; }
    // The part of the viewport the face may leave uncovered, as a rectangle in normalised device
    // coordinates (-1..1); empty (min > max) when it covers it all.
    glm::vec2 uncoveredMin() const { return uncoveredMin_; }
    glm::vec2 uncoveredMax() const { return uncoveredMax_; }
    // The uncovered share of the viewport's area, 0..1 (1 without a face).
    float uncoveredShare() const;
    // Leaves less of the view uncovered than `other`, or as much from nearer the eye (so that it
    // hides more: the ground's top before the apron's under it).
    bool betterThan(const ViewOccluder& other, const glm::vec3& eye) const;
    // True when the whole world box lies behind the face's plane, so it can show only inside the
    // uncovered rectangle. False without a face.
    bool behind(const glm::vec3& boxMin, const glm::vec3& boxMax) const;
    const glm::vec4& plane() const { return plane_; } // normal towards the camera

private:
    bool valid_ = false;
    glm::vec4 plane_{0.0f};
    glm::vec2 uncoveredMin_{-1.0f}, uncoveredMax_{1.0f};
};

} // namespace tb
