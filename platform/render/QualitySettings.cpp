#include "platform/render/QualitySettings.h"

#include <algorithm>
#include <array>

namespace tb {

namespace {
// level, shadow map, taps, MSAA, render scale, particles, simple shading, planar shadows, scenery
// shadows, ground as clear, overlapped frames, lean sprites
constexpr std::array<QualityLevel, 5> kLevels{{
    {1, 0, 0, 0, 1.0f, 0.25f, true, false, false, true, true, true},
    {2, 0, 0, 0, 1.0f, 0.5f, true, true, false, true, true, false},
    {3, 0, 0, 0, 1.0f, 0.75f, true, true, true, true, true, false},
    {4, 1024, 1, 0, 1.0f, 1.0f, true, false, true, false, false, false},
    {5, 2048, 4, 0, 1.0f, 1.0f, false, false, true, false, false, false},
}};
int g_level = QualitySettings::kDefaultLevel;
int g_override = 0; // 0: none

int clampLevel(int level) { return std::clamp(level, QualitySettings::kMinLevel, QualitySettings::kMaxLevel); }
} // namespace

const QualityLevel& QualitySettings::forLevel(int level) {
    return kLevels[static_cast<std::size_t>(clampLevel(level) - 1)];
}

const QualityLevel& QualitySettings::current() { return forLevel(g_override ? g_override : g_level); }

void QualitySettings::set(int level) { g_level = clampLevel(level); }

void QualitySettings::setOverride(int level) { g_override = clampLevel(level); }

void QualitySettings::clearOverride() { g_override = 0; }

} // namespace tb
