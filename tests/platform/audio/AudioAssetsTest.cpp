// The generated clips in assets/Audio: every clip the game needs exists, loads, is audible, is
// not clipped, one-shots start and end at silence, and loops join end to start without a jump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <vector>

#include "platform/audio/AudioClips.h"
#include "platform/core/AssetPaths.h"

namespace tb {
namespace {

// One row per clip. The length limits are inclusive seconds, and loop selects which check of the
// clip's ends applies.
struct Expected {
    const char* name;
    bool loop;
    double minSeconds, maxSeconds;
};

// A clip needs a row here to be checked for sound; otherwise it counts only towards the folder
// size below.
const Expected kClips[] = {
    {"engine_idle", true, 0.5, 5},       {"engine_driving", true, 0.5, 5},
    {"shot_charging", false, 0.3, 2},    {"shot_firing", false, 0.3, 3},
    {"shell_explosion", false, 0.5, 4},  {"tank_explosion", false, 1, 6},
    {"button_click", false, 0.02, 0.5},  {"coin", false, 0.2, 2},
    {"victory", false, 1.5, 8},          {"failure", false, 1.5, 8},
    {"helicopter", true, 0.5, 6},        {"plane", false, 2, 10},
    {"rocket_countdown", false, 11, 20}, {"can_not_afford", false, 0.1, 2},
    {"unlock_success", false, 0.3, 3},   {"menu_music", true, 16, 24},
    {"mission_music_1", true, 10, 30},   {"mission_music_2", true, 10, 30},
    {"mission_music_3", true, 10, 30},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Expected. Without it, failures would show the raw bytes of the struct.
void PrintTo(const Expected& e, std::ostream* os) { *os << e.name; }

class AudioAssets : public ::testing::TestWithParam<Expected> {};

TEST_P(AudioAssets, IsAudibleUnclippedAndJoinsCleanly) {
    const Expected& e = GetParam();
    AudioClipPtr clip = AudioClips::get(std::string("Audio/") + e.name);
    ASSERT_TRUE(clip) << e.name << " is missing or does not load";
    EXPECT_GE(clip->seconds(), e.minSeconds);
    EXPECT_LE(clip->seconds(), e.maxSeconds);
    EXPECT_TRUE(clip->sampleRate() == 22050 || clip->sampleRate() == 32000 || clip->sampleRate() == 44100 ||
                clip->sampleRate() == 48000)
        << clip->sampleRate();

    // The first channel is enough: the generator writes mono.
    const int64_t n = clip->frames();
    std::vector<float> s(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) s[size_t(i)] = clip->sample(i, 0);

    double sum = 0.0;
    float peak = 0.0f;
    int run = 0, longestRun = 0;
    for (float x : s) {
        sum += double(x) * x;
        peak = std::max(peak, std::abs(x));
        // Counts neighbouring samples at full scale. Two in a row count as clipping, a single one
        // does not.
        run = std::abs(x) >= 0.999f ? run + 1 : 0;
        longestRun = std::max(longestRun, run);
    }
    const double rms = std::sqrt(sum / double(n));
    EXPECT_GT(peak, 0.5f) << "too quiet";
    EXPECT_GT(rms, 0.01) << "nearly silent";
    // -1 dBFS is about 0.89, so 0.95 leaves a little room above it.
    EXPECT_LE(peak, 0.95f) << "peaks should sit near -1 dBFS";
    EXPECT_LT(longestRun, 2) << "clipped";

    std::vector<float> steps(static_cast<size_t>(n - 1));
    for (int64_t i = 1; i < n; ++i) steps[size_t(i - 1)] = std::abs(s[size_t(i)] - s[size_t(i - 1)]);
    // nth_element puts only the 99th percentile in its place, which is all that is read and costs
    // less than a full sort. With 1000 steps that is index 990.
    std::nth_element(steps.begin(), steps.begin() + long(steps.size() * 99 / 100), steps.end());
    const float p99 = steps[steps.size() * 99 / 100];
    if (e.loop) {
        const float seam = std::abs(s.front() - s.back());
        // The jump is measured against the clip's own steep steps: a p99 of 0.1 allows 0.15, while
        // 0.01 falls back to the floor of 0.02. Using the percentile instead of the maximum keeps
        // one stray click from raising the limit.
        EXPECT_LE(seam, std::max(0.02f, 1.5f * p99)) << "the loop jumps from its end to its start";
    } else {
        EXPECT_LE(std::abs(s.front()), 0.01f) << "starts with a click";
        EXPECT_LE(std::abs(s.back()), 0.01f) << "ends with a click";
    }
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique, so
// clip names in the table must follow that.
INSTANTIATE_TEST_SUITE_P(Clips, AudioAssets, ::testing::ValuesIn(kClips),
                         [](const ::testing::TestParamInfo<Expected>& info) { return std::string(info.param.name); });

TEST(AudioAssetsFolder, StaysSmall) {
    uintmax_t total = 0;
    for (const auto& entry : std::filesystem::directory_iterator(assetRoot() / "Audio"))
        if (entry.is_regular_file()) total += entry.file_size();
    EXPECT_LT(total, 6u * 1024u * 1024u);
    // Keeps an empty folder from passing the size limit unnoticed.
    EXPECT_GT(total, 0u);
}

} // namespace
} // namespace tb
