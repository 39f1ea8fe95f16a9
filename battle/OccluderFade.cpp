/*
 * Finds the scenery parts that stand between the camera and the first tank and moves their opacity
 * towards a faded value, or back to their own. A pass clears all marks, casts three parallel sight
 * lines from the tank towards the camera, and marks what they hit. Cached part bounds let two
 * cheap distance tests come before the exact box test. Fading then runs over the marked and the
 * recovering parts alike, and an entry stays until its own opacity is restored.
 */
#include "battle/OccluderFade.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "battle/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/GameTime.h"
#include "platform/core/Runtime.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"

namespace tb {

namespace {
// How far back along the view a part can stand in the way (the battle camera hangs 80 units back).
constexpr float kSightLength = 90.0f;
} // namespace

void OccluderFade::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("scenery", scenery);
    f.field("fadedAlpha", fadedAlpha);
    f.field("fadeSpeed", fadeSpeed);
    f.field("sightHeight", sightHeight);
    f.field("sightSpread", sightSpread);
}

// Parts on their way back to full opacity still have an entry but are not counted.
int OccluderFade::fadedCount() const {
    return static_cast<int>(std::count_if(faded_.begin(), faded_.end(), [](const Faded& f) { return f.inTheWay; }));
}

namespace {

// Maps the unit cube to the part's box in the world. The offset is applied outside the scale, so
// size does not stretch it.
glm::mat4 boxModel(const MeshRenderer& renderer) {
    return glm::scale(glm::translate(renderer.transform().localToWorldMatrix(), renderer.offset), renderer.size);
}

// A cylinder reaches 1 from its centre along its height, the other shapes 0.5.
float boxHalf(const MeshRenderer& renderer, int axis) {
    return renderer.mesh == static_cast<int>(PrimitiveMesh::Cylinder) && axis == 1 ? 1.0f : 0.5f;
}

// The bounding sphere of a part's box in the world: its centre and a radius with room to spare for
// rounding, so that a segment farther away than that certainly misses the box.
void boundPart(OccluderFade::Part& part) {
    // Adding the three half-axis lengths can only overestimate the distance to a corner, even for
    // a skewed box. A 2 x 2 x 2 box gets 3 where its corners lie about 1.73 away.
    const MeshRenderer& r = *part.renderer;
    const glm::mat4 model = boxModel(r);
    part.centre = glm::vec3(model[3]);
    float radius = 0.0f;
    for (int axis = 0; axis < 3; ++axis) radius += glm::length(glm::vec3(model[axis])) * boxHalf(r, axis);
    part.reach = radius * 1.001f + 0.01f;
    part.offset = r.offset;
    part.size = r.size;
    part.mesh = r.mesh;
    part.toBox = glm::inverse(model);
    // At least 1, because 0 marks bounds that were not taken yet.
    part.boundAt = std::max<std::uint64_t>(Transform::currentStamp(), 1);
}

// The direction must be unit length, so that the dot product is a distance along the segment;
// clamping it makes the ends count for points beyond them.
float distanceToSegment(glm::vec3 point, glm::vec3 origin, glm::vec3 direction, float length) {
    const float along = std::clamp(glm::dot(point - origin, direction), 0.0f, length);
    return glm::length(point - (origin + direction * along));
}

} // namespace

bool OccluderFade::rayHitsBox(const MeshRenderer& renderer, glm::vec3 origin, glm::vec3 direction, float length) {
    return rayHitsBox(renderer, glm::inverse(boxModel(renderer)), origin, direction, length);
}

bool OccluderFade::rayHitsBox(const MeshRenderer& renderer, const glm::mat4& toBox, glm::vec3 origin,
                              glm::vec3 direction, float length) {
    // In the box's own space the box is the unit cube around its centre (spheres and cones by theirs).
    const glm::vec3 o(toBox * glm::vec4(origin, 1.0f));
    const glm::vec3 e(toBox * glm::vec4(origin + direction * length, 1.0f));
    const glm::vec3 d = e - o; // the whole segment is t in 0..1
    float enter = 0.0f, leave = 1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float half = boxHalf(renderer, axis);
        // Parallel to these faces there is no crossing to divide for: the segment lies between
        // them all the way or misses the box.
        if (std::abs(d[axis]) < 1e-9f) {
            if (std::abs(o[axis]) > half) return false;
            continue;
        }
        float t0 = (-half - o[axis]) / d[axis], t1 = (half - o[axis]) / d[axis];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    return true;
}

// The alpha is stored only when an entry is created. A part already listed may be half faded, and
// storing that value would make it the opacity to return to.
void OccluderFade::markInTheWay(GameObject& part) {
    for (MeshRenderer* r : part.getComponentsInChildren<MeshRenderer>()) {
        auto it = std::find_if(faded_.begin(), faded_.end(), [r](const Faded& f) { return f.renderer.get() == r; });
        if (it == faded_.end()) faded_.push_back({r, r->color.a, true});
        else it->inTheWay = true;
    }
}

void OccluderFade::lateUpdate() {
    // Only the scene's look needs the way cleared: headless without a dump nothing is faded.
    if (!Runtime::current().lookSeen()) return;
    for (Faded& f : faded_) f.inTheWay = false;
    GameManager* director = GameManager::instance.get();
    Camera* camera = Camera::main();
    GameObject* tank = director && !director->m_Tanks.empty() ? director->m_Tanks.front().m_Instance.get() : nullptr;
    if (tank && tank->activeInHierarchy() && camera && scenery) {
        // Against the view direction, from the tank towards the camera.
        const glm::vec3 back = -glm::normalize(camera->transform().forward());
        const glm::vec3 side = glm::normalize(glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), back)) * sightSpread;
        const glm::vec3 centre = tank->transform().position() + glm::vec3(0.0f, sightHeight, 0.0f);
        const glm::vec3 points[3] = {centre, centre - side, centre + side};
        SceneryParts& parts = sceneryParts_.value;
        // The list holds bare pointers, so it is gathered again before use once the structure or
        // the root has changed. New entries start without bounds.
        if (parts.stamp != GameObject::structureStamp() || parts.root != scenery.get()) {
            std::vector<MeshRenderer*> renderers;
            scenery->collectComponentsInChildren(renderers);
            parts.parts.clear();
            for (MeshRenderer* r : renderers) parts.parts.push_back(Part{r});
            parts.stamp = GameObject::structureStamp();
            parts.root = scenery.get();
        }
        for (Part& part : parts.parts) {
            MeshRenderer* r = part.renderer;
            // Bounds are kept until the part moves or its shape data differs, which saves a matrix
            // inverse per part and frame.
            if (part.boundAt == 0 || r->transform().worldStamp() > part.boundAt || r->offset != part.offset ||
                r->size != part.size || r->mesh != part.mesh)
                boundPart(part);
            // Every sight line runs within sightSpread of the middle one.
            if (distanceToSegment(part.centre, centre, back, kSightLength) > part.reach + sightSpread * 1.001f)
                continue;
            // The first test used one widened line; this one takes each sight line with the part's
            // own reach. It still only rules parts out, and the box test decides.
            bool near = false;
            for (const glm::vec3& p : points) near = near || distanceToSegment(part.centre, p, back, kSightLength) <= part.reach;
            if (!near) continue;
            for (const glm::vec3& p : points) {
                if (!rayHitsBox(*r, part.toBox, p, back, kSightLength)) continue;
                markInTheWay(r->gameObject());
                // One blocked line is enough.
                break;
            }
        }
    }
    const float dt = Time::deltaTime() > 0.0f ? Time::deltaTime() : 0.0f;
    for (Faded& f : faded_) {
        if (!f.renderer) continue;
        // A part that is more transparent than fadedAlpha by itself keeps its own value: 0.2 stays
        // 0.2 instead of rising to 0.28.
        const float target = f.inTheWay ? std::min(fadedAlpha, f.ownAlpha) : f.ownAlpha;
        float& a = f.renderer->color.a;
        // Steps towards the target and stops exactly on it. At 4 per second, going from 1 to 0.28
        // takes 0.18 seconds.
        a = a > target ? std::max(target, a - fadeSpeed * dt) : std::min(target, a + fadeSpeed * dt);
    }
    // The comparison with ownAlpha can be exact because the step above lands on that very value.
    std::erase_if(faded_,
                  [](const Faded& f) { return !f.renderer || (!f.inTheWay && f.renderer->color.a >= f.ownAlpha); });
}

} // namespace tb
