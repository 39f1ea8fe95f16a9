#pragma once
// Position, rotation and scale of a scene object relative to its parent, and the hierarchy.
// World values are derived from the parent chain when asked; the world matrix and its inverse are
// remembered until this transform or one above it changes (every change takes a new stamp from
// one counter, so a remembered matrix is good while no stamp up the chain is newer than it), and
// the world rotation likewise, and the local matrix until this transform changes.
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace tb {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }

    const glm::vec3& localPosition() const { return localPosition_; }
    const glm::quat& localRotation() const { return localRotation_; }
    const glm::vec3& localScale() const { return localScale_; }
    void setLocalPosition(const glm::vec3& p) {
        localPosition_ = p;
        changed();
    }
    void setLocalRotation(const glm::quat& q) {
        localRotation_ = glm::normalize(q);
        changed();
    }
    void setLocalScale(const glm::vec3& s) {
        localScale_ = s;
        ++scaleChanges_;
        changed();
    }
    glm::vec3 localEulerAngles() const;
    void setLocalEulerAngles(const glm::vec3& degrees);

    // A root's world pose is its local one: answered here, without a call.
    glm::vec3 position() const { return parent_ ? parentedPosition() : localPosition_; }
    glm::quat rotation() const { return parent_ ? parentedRotation() : localRotation_; }
    glm::vec3 lossyScale() const;
    void setPosition(const glm::vec3& p);
    void setRotation(const glm::quat& q);
    void setPositionAndRotation(const glm::vec3& p, const glm::quat& q);
    glm::vec3 eulerAngles() const;
    void setEulerAngles(const glm::vec3& degrees);

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    // Remembered matrices, good until this transform (or, for the world ones, one above it) changes.
    const glm::mat4& localMatrix() const;
    const glm::mat4& localToWorldMatrix() const;
    const glm::mat4& worldToLocalMatrix() const; // the inverse of localToWorldMatrix()
    // The stamp of the newest change of this world pose: a value remembered with a stamp at least
    // this new still holds.
    std::uint64_t worldStamp() const;
    // The stamp of the newest change of this transform itself (its parents' changes not counted).
    std::uint64_t changeStamp() const { return changedAt_; }
    // The stamp of the newest change of this transform or one below it: no world pose in the
    // subtree is newer.
    std::uint64_t subtreeStamp() const { return subtreeChangedAt_; }
    // The newest stamp given out so far (a value computed now holds while worldStamp() is not newer).
    static std::uint64_t currentStamp();
    // How many times any transform's scale was set or any transform was re-parented: while it
    // stays, every world scale stays.
    static std::uint64_t scaleChanges() { return scaleChanges_; }
    glm::vec3 transformPoint(const glm::vec3& local) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 transformDirection(const glm::vec3& local) const { return rotation() * local; }

    // Turns the forward axis toward `target` with the up axis toward `worldUp`.
    void lookAt(const glm::vec3& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0));
    void rotate(const glm::vec3& eulerDegrees); // in local space, like turning a turret

    Transform* parent() const { return parent_; }
    // Re-parents; by default the world pose stays as it was. None makes it a root.
    void setParent(Transform* newParent, bool keepWorldPose = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    // A direct child by name, or a path of names separated by '/'.
    Transform* find(std::string_view path) const;
    int siblingIndex() const;
    bool isChildOf(const Transform& ancestor) const;
    const Transform& root() const;
    Transform& root() { return const_cast<Transform&>(std::as_const(*this).root()); }

private:
    friend class Runtime;
    friend class Prefab;
    friend class SceneFile;
    friend struct SceneFileBuilder;
    void detachFromParent();
    void changed();
    bool cacheHolds(std::uint64_t stamp) const;
    glm::vec3 parentedPosition() const;
    glm::quat parentedRotation() const;

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    std::uint64_t changedAt_ = 0;
    std::uint64_t subtreeChangedAt_ = 0;
    mutable std::uint64_t worldAt_ = 0, inverseAt_ = 0; // 0: not remembered
    mutable glm::mat4 world_{1.0f}, inverse_{1.0f};
    mutable std::uint64_t rotationAt_ = 0; // the world rotation, remembered like the world matrix
    mutable glm::quat rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    // The local matrix, remembered for the change it was made after (none yet: a stamp never given).
    mutable std::uint64_t localAt_ = ~std::uint64_t{0};
    mutable glm::mat4 local_{1.0f};
    inline static std::uint64_t scaleChanges_ = 0;
};

} // namespace tb
