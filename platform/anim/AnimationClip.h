#pragma once
// Keyframe animation as pure data and maths (no GL, no scene): tracks of keyframes over time,
// clips that bind tracks to objects by path, sampled at any time.
//
// Interpolation:
//  - Step: the value of the last key at or before t.
//  - Linear: lerp for floats and vectors, shortest-path slerp for rotations.
//  - Smooth: cubic Hermite for floats and vectors with tangents from the neighbouring keys
//    (the average of the two slopes, zero at the first and last key, so a path eases in and out of
//    its ends but passes through inner keys without stopping); squad for rotations.
// Before the first key a track holds the first value, after the last key the last value.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace tb {

enum class Interpolation : std::uint8_t { Step, Linear, Smooth };

template <class T>
struct Keyframe {
    float time = 0.0f;
    T value{};
};

template <class T>
class KeyframeTrack {
public:
    std::vector<Keyframe<T>> keys; // kept sorted by time (add() inserts in order)
    Interpolation interpolation = Interpolation::Linear;

    KeyframeTrack& add(float time, const T& value);
    bool empty() const { return keys.empty(); }
    float startTime() const { return keys.empty() ? 0.0f : keys.front().time; }
    float endTime() const { return keys.empty() ? 0.0f : keys.back().time; }
    T sample(float t) const; // a default T for an empty track
};

extern template class KeyframeTrack<float>;
extern template class KeyframeTrack<glm::vec3>;
extern template class KeyframeTrack<glm::quat>;

using FloatTrack = KeyframeTrack<float>;
using Vec3Track = KeyframeTrack<glm::vec3>;
using QuatTrack = KeyframeTrack<glm::quat>;

// The tracks of one animated object, named by its path below the animator's object
// ("" is the animator's own object, "Rotor" a child, "Body/Turret" a grandchild).
struct ClipBinding {
    std::string path;
    Vec3Track position; // local position
    QuatTrack rotation; // local rotation
    Vec3Track scale;    // local scale
};

// One object's pose at a time; only the channels whose track has keys are set.
struct SampledPose {
    const std::string* path = nullptr; // points into the clip
    bool hasPosition = false;
    bool hasRotation = false;
    bool hasScale = false;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
};

class AnimationClip {
public:
    std::string name;
    bool loop = false;           // loop: time wraps at length(); else the last pose holds
    float lengthOverride = 0.0f; // > 0: the clip's length; else the last key time of any track

    ClipBinding& binding(const std::string& path); // found or added
    const ClipBinding* findBinding(const std::string& path) const;
    const std::vector<ClipBinding>& bindings() const { return bindings_; }

    float length() const;
    float wrapTime(float t) const; // clip time for a playing time t (wrapped or clamped)
    // Clears `out` and writes one pose per binding at playing time t (wrapped per `loop`).
    void sample(float t, std::vector<SampledPose>& out) const;
    // The pose of one path at playing time t; false when the clip has no such binding.
    bool samplePath(const std::string& path, float t, SampledPose& out) const;

private:
    std::vector<ClipBinding> bindings_;
};

} // namespace tb
