/*
 * Maintains the transform hierarchy and works out world poses on demand from local values. Each
 * change takes a new stamp from one global counter through changed(), and the getters compare the
 * stamp of a remembered result with those up the parent chain, so moving an object never has to
 * visit its descendants. Even const getters write these caches, and neither they nor the counter
 * are locked, so concurrent use needs outside synchronisation. setParent() relinks the nodes first
 * and then recomputes local values from the world pose saved beforehand.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/MathUtil.h"

namespace tb {
namespace {
std::uint64_t g_lastStamp = 0;
} // namespace

// Must run after every write to a local value or to parent_, or stale matrices stay in use. The
// counter only grows, so the new stamp can overwrite the ancestors' subtree stamps without a
// comparison.
void Transform::changed() {
    changedAt_ = ++g_lastStamp;
    for (Transform* t = this; t; t = t->parent_) t->subtreeChangedAt_ = changedAt_;
}

std::uint64_t Transform::currentStamp() { return g_lastStamp; }

std::uint64_t Transform::worldStamp() const {
    std::uint64_t newest = changedAt_;
    for (const Transform* p = parent_; p; p = p->parent_) newest = std::max(newest, p->changedAt_);
    return newest;
}

// Stamp 0 means nothing is remembered. A result stored at 7 holds while the whole chain is at 7 or
// below; a parent moved at 8 makes it stale.
bool Transform::cacheHolds(std::uint64_t stamp) const {
    if (stamp == 0) return false;
    for (const Transform* t = this; t; t = t->parent_)
        if (t->changedAt_ > stamp) return false;
    return true;
}

glm::vec3 Transform::localEulerAngles() const { return quatToEuler(localRotation_); }
void Transform::setLocalEulerAngles(const glm::vec3& d) {
    localRotation_ = eulerToQuat(d);
    changed();
}

const glm::mat4& Transform::localMatrix() const {
    // localAt_ starts at a value no change has, so the first call computes even for a transform
    // that was never changed.
    if (localAt_ == changedAt_) return local_;
    // Composed as translation * rotation * scale: a point is scaled first, then rotated, then
    // moved.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    local_ = glm::scale(m, localScale_);
    localAt_ = changedAt_;
    return local_;
}

const glm::mat4& Transform::localToWorldMatrix() const {
    if (cacheHolds(worldAt_)) return world_;
    // Folded from this transform up, in that order, so the result does not depend on what was
    // remembered before.
    glm::mat4 m = localMatrix();
    for (const Transform* p = parent_; p; p = p->parent_) m = p->localMatrix() * m;
    world_ = m;
    worldAt_ = std::max<std::uint64_t>(g_lastStamp, 1);
    return world_;
}

const glm::mat4& Transform::worldToLocalMatrix() const {
    if (cacheHolds(inverseAt_)) return inverse_;
    // Needs non-zero scales all the way up the chain, since a flattened matrix has no inverse.
    inverse_ = glm::inverse(localToWorldMatrix());
    inverseAt_ = std::max<std::uint64_t>(g_lastStamp, 1);
    return inverse_;
}

// Needs a parent; position() answers for roots itself. Going through the parent's matrix lets
// siblings share one remembered result.
glm::vec3 Transform::parentedPosition() const { return parent_->transformPoint(localPosition_); }

glm::quat Transform::parentedRotation() const {
    if (cacheHolds(rotationAt_)) return rotation_;
    glm::quat q = localRotation_;
    for (const Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
    rotation_ = q;
    rotationAt_ = std::max<std::uint64_t>(g_lastStamp, 1);
    return q;
}

// Multiplies scales per axis and ignores rotations. Under a parent scaled (2, 1, 1), a child
// turned 90 degrees about z still reports 2 for x, although its own x axis now lies along the
// unscaled y.
glm::vec3 Transform::lossyScale() const {
    glm::vec3 s = localScale_;
    for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

void Transform::setPosition(const glm::vec3& p) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
    changed();
}

void Transform::setRotation(const glm::quat& q) {
    // World rotation is parent * local, so the local one is inverse(parent) * q.
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    changed();
}

void Transform::setPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    setPosition(p);
    setRotation(q);
}

glm::vec3 Transform::eulerAngles() const { return quatToEuler(rotation()); }
void Transform::setEulerAngles(const glm::vec3& d) { setRotation(eulerToQuat(d)); }

glm::vec3 Transform::transformPoint(const glm::vec3& local) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::inverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}

void Transform::lookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    glm::vec3 dir = target - position();
    // So close to the target there is no usable direction, so the rotation stays as it is.
    if (glm::length(dir) < 1e-6f) return;
    setRotation(lookRotation(dir, worldUp));
}

// Multiplying on the right turns about the object's own axes; on the left it would turn about the
// parent's.
void Transform::rotate(const glm::vec3& eulerDegrees) { setLocalRotation(localRotation_ * eulerToQuat(eulerDegrees)); }

void Transform::setParent(Transform* newParent, bool keepWorldPose) {
    if (newParent == parent_) return;
    // The walk starts at newParent itself, so making a transform its own parent is refused as
    // well.
    for (Transform* p = newParent; p; p = p->parent_)
        if (p == this) return; // would make a cycle
    // Read before the links change, because afterwards the same calls would answer for the new
    // chain.
    glm::vec3 worldPos = position();
    glm::quat worldRot = rotation();
    glm::vec3 worldScale = lossyScale();
    if (parent_) parent_->owner_->subtreeChanged(); // the old parent loses a child
    // Counted here too because detachFromParent() returns early for a root.
    ++scaleChanges_;
    detachFromParent();
    parent_ = newParent;
    // The new ancestors may all carry older stamps than the remembered matrices, so this fresh
    // stamp is what makes those stale. parent_ is already set, so it also reaches the new
    // ancestors' subtree stamps.
    changed();
    if (newParent) newParent->children_.push_back(this);
    if (keepWorldPose) {
        setPosition(worldPos);
        setRotation(worldRot);
        glm::vec3 ps = newParent ? newParent->lossyScale() : glm::vec3(1.0f);
        // A world scale of 6 under a parent at 3 gives a local 2; the floor avoids dividing by
        // zero.
        localScale_ = worldScale / glm::max(ps, glm::vec3(1e-6f));
        changed();
    }
    owner_->runtimeParentChanged();
}

void Transform::detachFromParent() {
    if (!parent_) return;
    ++scaleChanges_;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
    changed();
}

Transform* Transform::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

// An empty path returns this transform. Among children of equal name the first is taken, with no
// return to the others if the rest of the path fails below it.
Transform* Transform::find(std::string_view path) const {
    const Transform* node = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : node->children_)
            if (c->owner_->name() == name) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        node = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(node);
}

int Transform::siblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

// A transform counts as a child of itself.
bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* p = this; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

const Transform& Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

} // namespace tb
