/*
 * Stores keyframe tracks and evaluates them at a given time. A clip first maps playing time to
 * clip time with wrapTime(), then samples the tracks of each binding at that time.
 * KeyframeTrack::sample() finds the two keys around the time and blends them through overloads
 * picked by value type. The searches and end times depend on keys being sorted, which add()
 * maintains but direct edits of `keys` must preserve.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include <glm/gtx/quaternion.hpp>

namespace tb {

namespace {

float lerpValue(float a, float b, float s) { return a + (b - a) * s; }
glm::vec3 lerpValue(const glm::vec3& a, const glm::vec3& b, float s) { return glm::mix(a, b, s); }
glm::quat lerpValue(const glm::quat& a, const glm::quat& b, float s) {
    return glm::normalize(glm::slerp(a, b, s)); // glm::slerp takes the short way
}

template <class T>
T hermite(const std::vector<Keyframe<T>>& k, std::size_t i, float s) {
    // Segment keys i -> i+1, tangents from neighbours (zero at the ends).
    auto slope = [&](std::size_t a, std::size_t b) -> T {
        float dt = k[b].time - k[a].time;
        return dt > 0.0f ? (k[b].value - k[a].value) / dt : T{};
    };
    auto tangent = [&](std::size_t j) -> T {
        // Inner tangents average the slopes on both sides: slopes of 10 and 0 give 5.
        if (j == 0 || j + 1 >= k.size()) return T{};
        return (slope(j - 1, j) + slope(j, j + 1)) * 0.5f;
    };
    float h = k[i + 1].time - k[i].time;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    // Tangents are in value per second, so they are scaled by the segment length h to match s.
    return k[i].value * h00 + tangent(i) * (h10 * h) + k[i + 1].value * h01 + tangent(i + 1) * (h11 * h);
}

float smoothValue(const std::vector<Keyframe<float>>& k, std::size_t i, float s) { return hermite(k, i, s); }
glm::vec3 smoothValue(const std::vector<Keyframe<glm::vec3>>& k, std::size_t i, float s) { return hermite(k, i, s); }
// Rotations need their own overload, since a weighted sum of quaternions is not a rotation in
// general.
glm::quat smoothValue(const std::vector<Keyframe<glm::quat>>& k, std::size_t i, float s) {
    // squad through the neighbours, each aligned to the hemisphere of the one before it.
    auto at = [&](std::ptrdiff_t j) {
        // Beyond either end the end key is repeated. The index is signed because i - 1 is -1 for
        // the first segment.
        j = std::clamp<std::ptrdiff_t>(j, 0, static_cast<std::ptrdiff_t>(k.size()) - 1);
        return glm::normalize(k[static_cast<std::size_t>(j)].value);
    };
    auto ii = static_cast<std::ptrdiff_t>(i);
    glm::quat q0 = at(ii - 1), q1 = at(ii), q2 = at(ii + 1), q3 = at(ii + 2);
    // q and -q are the same rotation, but opposite signs would send the curve the long way round.
    // The order matters: q3 is compared with q2 after q2 may have been flipped.
    if (glm::dot(q0, q1) < 0.0f) q0 = -q0;
    if (glm::dot(q1, q2) < 0.0f) q2 = -q2;
    if (glm::dot(q2, q3) < 0.0f) q3 = -q3;
    glm::quat a = glm::intermediate(q0, q1, q2);
    glm::quat b = glm::intermediate(q1, q2, q3);
    return glm::normalize(glm::squad(q1, q2, a, b, s));
}

} // namespace

template <class T>
KeyframeTrack<T>& KeyframeTrack<T>::add(float time, const T& value) {
    // upper_bound places a key after those with the same time, so two keys at one time make a
    // jump, the later added one taking effect from that time on.
    auto it =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe<T>& k) { return t < k.time; });
    keys.insert(it, Keyframe<T>{time, value});
    return *this;
}

template <class T>
T KeyframeTrack<T>::sample(float t) const {
    if (keys.empty()) {
        // T{} is not relied on for a quaternion; the identity is spelled out so an empty track
        // gives a valid rotation.
        if constexpr (std::is_same_v<T, glm::quat>) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        else return T{};
    }
    if (keys.size() == 1 || t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // Last key at or before t.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const Keyframe<T>& k) { return x < k.time; });
    // The checks above leave front.time < t < back.time, so both i and i + 1 are valid. With keys
    // at 0, 1 and 3 and t = 2, i is 1 and s is (2 - 1) / 2 = 0.5.
    std::size_t i = static_cast<std::size_t>(it - keys.begin()) - 1;
    const Keyframe<T>& a = keys[i];
    const Keyframe<T>& b = keys[i + 1];
    float span = b.time - a.time;
    float s = span > 0.0f ? (t - a.time) / span : 1.0f;
    switch (interpolation) {
    case Interpolation::Step: return a.value;
    case Interpolation::Linear: return lerpValue(a.value, b.value, s);
    case Interpolation::Smooth: return smoothValue(keys, i, s);
    }
    return a.value;
}

// The template bodies live in this file, so a track of another value type needs its own line here
// to link.
template class KeyframeTrack<float>;
template class KeyframeTrack<glm::vec3>;
template class KeyframeTrack<glm::quat>;

// Adding a binding may move the vector, which invalidates references returned earlier and the path
// pointers in sampled poses.
ClipBinding& AnimationClip::binding(const std::string& path) {
    for (ClipBinding& b : bindings_)
        if (b.path == path) return b;
    bindings_.push_back(ClipBinding{});
    bindings_.back().path = path;
    return bindings_.back();
}

const ClipBinding* AnimationClip::findBinding(const std::string& path) const {
    for (const ClipBinding& b : bindings_)
        if (b.path == path) return &b;
    return nullptr;
}

float AnimationClip::length() const {
    if (lengthOverride > 0.0f) return lengthOverride;
    float len = 0.0f;
    for (const ClipBinding& b : bindings_)
        len = std::max({len, b.position.endTime(), b.rotation.endTime(), b.scale.endTime()});
    return len;
}

// With length 2, a time of 5 gives 1 when looping and 2 otherwise. A looping clip is back at 0
// exactly at its length, and negative times give 0 in both modes.
float AnimationClip::wrapTime(float t) const {
    float len = length();
    if (t <= 0.0f || len <= 0.0f) return std::max(0.0f, std::min(t, len));
    if (!loop) return std::min(t, len);
    float w = std::fmod(t, len);
    return w < 0.0f ? w + len : w;
}

namespace {
// Channels without keys keep whatever value `p` already held, so readers must check the has flags,
// above all when a pose is reused through samplePath().
void sampleBinding(const ClipBinding& b, float t, SampledPose& p) {
    p.path = &b.path;
    p.hasPosition = !b.position.empty();
    p.hasRotation = !b.rotation.empty();
    p.hasScale = !b.scale.empty();
    if (p.hasPosition) p.position = b.position.sample(t);
    if (p.hasRotation) p.rotation = glm::normalize(b.rotation.sample(t));
    if (p.hasScale) p.scale = b.scale.sample(t);
}
} // namespace

void AnimationClip::sample(float t, std::vector<SampledPose>& out) const {
    out.clear();
    // Wrapped once, so all bindings are sampled at the same clip time.
    float ct = wrapTime(t);
    for (const ClipBinding& b : bindings_) {
        SampledPose p;
        sampleBinding(b, ct, p);
        out.push_back(p);
    }
}

bool AnimationClip::samplePath(const std::string& path, float t, SampledPose& out) const {
    const ClipBinding* b = findBinding(path);
    if (!b) return false;
    sampleBinding(*b, wrapTime(t), out);
    return true;
}

} // namespace tb
