#pragma once
// Smooth motion between physics steps. Physics runs at a fixed 50 steps a second while frames come
// at whatever rate the screen has, so an object that only moves in physics steps would stand still
// on some frames and jump on others. Objects tracked here are drawn at a pose interpolated between
// their poses after the last two steps, by how far the game clock has run past the last step.
// What the simulation computes, and what code reads from transforms, stays the stepped pose; only
// drawing (meshes, cameras, world canvases, particle emitters) asks for the drawn pose.
//
// An object moved outside a step (a teleport, a reset, a placement by code between steps) is drawn
// where it is, not swept there; so is one that was not seen at both ends of the last step (newly
// tracked, just activated). One only turned by code between steps (an enemy's hull facing its path)
// is drawn with that turn, on its interpolated position. Children of a tracked object ride with its
// drawn pose. While nothing draws or writes the scene's look (Runtime::lookSeen), nothing is kept
// and every object reads as drawn where it stands.
#include <memory>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/RuntimeSystem.h"

namespace tb {

class GameObject;
class Runtime;
class Transform;

// How the drawn pose of an object differs from its stepped one: a rigid move of the world, applied
// to the object and everything under it.
struct DrawnOffset {
    glm::vec3 from{0.0f}; // the stepped position of the tracked object
    glm::vec3 to{0.0f};   // its drawn position
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};

    glm::vec3 point(const glm::vec3& world) const { return to + turn * (world - from); }
    glm::quat rotation(const glm::quat& world) const { return turn * world; }
    glm::mat4 matrix(const glm::mat4& world) const;
    bool identity() const { return from == to && turn == glm::quat(1.0f, 0.0f, 0.0f, 0.0f); }
};

class PoseInterpolation : public RuntimeSystem {
public:
    explicit PoseInterpolation(Runtime& runtime);
    ~PoseInterpolation() override;
    PoseInterpolation(const PoseInterpolation&) = delete;
    PoseInterpolation& operator=(const PoseInterpolation&) = delete;

    // The most recently constructed one still alive, or none (then nothing is interpolated).
    static PoseInterpolation* current();

    // Tracking by the current system; without one both do nothing.
    static void track(GameObject& object);
    static void untrack(GameObject& object);

    // The drawn pose of `t` (its own or its nearest tracked ancestor's offset applied); the stepped
    // pose when nothing is tracked or there is no system.
    static DrawnOffset offsetFor(const Transform& t);
    static glm::mat4 drawnMatrix(const Transform& t);
    static glm::vec3 drawnPosition(const Transform& t);
    static glm::quat drawnRotation(const Transform& t);
    // Whether `object` itself is tracked (for the scene dump).
    static bool tracked(const GameObject& object);
    // Whether `t` or one of its ancestors is tracked: it moves with a body (the renderer keeps the
    // shadows of what moves when a lean quality level leaves the scenery's out).
    static bool ridesTracked(const Transform& t);

    void beforePhysicsStep() override;
    void afterPhysicsStep() override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace tb
