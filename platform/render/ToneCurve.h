#pragma once
// The scene shaders' tone curve followed by their gamma 2 (Shaders.cpp), for the colours the
// renderer works out on the CPU to match what the shaders draw.
#include <glm/glm.hpp>

namespace tb {

inline glm::vec3 sceneToneCurve(glm::vec3 x) {
    return glm::sqrt(glm::clamp((x * (2.51f * x + 0.03f)) / (x * (2.43f * x + 0.59f) + 0.14f), 0.0f, 1.0f));
}

} // namespace tb
