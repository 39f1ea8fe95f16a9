#include "platform/render/QualitySettings.h"

#include <algorithm>
#include <array>

namespace tb {

namespace {
constexpr std::array<QualityLevel, 5> kLevels{{
    {1, 0, 1, 0, 0.75f, 0.25f},
    {2, 512, 1, 0, 1.0f, 0.5f},
    {3, 1024, 1, 0, 1.0f, 0.75f},
    {4, 2048, 4, 2, 1.0f, 1.0f},
    {5, 2048, 9, 4, 1.0f, 1.0f},
}};
int g_level = QualitySettings::kDefaultLevel;

int clampLevel(int level) { return std::clamp(level, QualitySettings::kMinLevel, QualitySettings::kMaxLevel); }
} // namespace

const QualityLevel& QualitySettings::forLevel(int level) {
    return kLevels[static_cast<std::size_t>(clampLevel(level) - 1)];
}

const QualityLevel& QualitySettings::current() { return forLevel(g_level); }

void QualitySettings::set(int level) { g_level = clampLevel(level); }

} // namespace tb
