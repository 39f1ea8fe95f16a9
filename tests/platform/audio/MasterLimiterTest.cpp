// The master bus's limiter: a quiet mix passes bit for bit, a loud one never reaches full scale and
// is turned down smoothly, not clipped.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/audio/MasterLimiter.h"
#include "tests/platform/audio/AudioTestUtil.h"

namespace tb {
namespace {

using namespace audiotest;

class MasterLimiterTest : public ::testing::Test {
protected:
    AudioMixer mixer;
    AudioEngine engine{mixer};
    std::vector<std::unique_ptr<AudioSource>> sources;

    // Several looping tones at once, each at `amplitude`, on the given group.
    void play(int count, float amplitude, const char* group = "SFX") {
        for (int i = 0; i < count; ++i) {
            auto s = std::make_unique<AudioSource>(engine);
            s->setClip(sineClip(110.0 * (i + 1) + 7.0 * i, 48000, 48000, amplitude));
            s->setLoop(true);
            ASSERT_TRUE(s->setOutput(group));
            s->play();
            sources.push_back(std::move(s));
        }
    }
    static int fullScale(const std::vector<float>& out) {
        int n = 0;
        for (float v : out) n += std::fabs(v) >= 0.999f;
        return n;
    }
};

TEST_F(MasterLimiterTest, AQuietMixPassesUnchanged) {
    // Two tones whose sum peaks at 0.75: the knee starts at about 0.79.
    play(2, 0.375f);
    std::vector<float> out = render(engine, 48000);
    const auto expected = [](int frame) {
        double sum = 0.0;
        for (int i = 0; i < 2; ++i)
            sum += float(0.375f * float(std::sin(2.0 * M_PI * (110.0 * (i + 1) + 7.0 * i) * frame / 48000)));
        return float(sum);
    };
    for (int frame = 48; frame < 48000; frame += 11) EXPECT_NEAR(left(out, frame), expected(frame), 1e-6f) << frame;
    EXPECT_NEAR(peak(out), 0.75f, 0.01f);
}

struct LoudCase {
    int sources;
    float amplitude; // each; the plain sum peaks near sources x amplitude
};

TEST_F(MasterLimiterTest, ALoudMixNeverSitsAtFullScaleAndSettlesBelowTheThreshold) {
    for (LoudCase c : {LoudCase{4, 0.3f}, LoudCase{8, 0.5f}, LoudCase{16, 0.9f}}) {
        SCOPED_TRACE(c.sources);
        sources.clear();
        render(engine, 48000); // the last case's tails end, the envelope returns to rest
        play(c.sources, c.amplitude);
        std::vector<float> out = render(engine, 48000);
        EXPECT_EQ(fullScale(out), 0);
        EXPECT_LT(peak(out), 1.0f);
        // After the first tenth of a second the envelope holds the mix at the threshold (-1 dBFS).
        EXPECT_LE(peak(out, 4800), std::pow(10.0f, MasterLimiter::kThresholdDb / 20.0f) + 1e-3f);
        EXPECT_GT(peak(out, 4800), 0.6f) << "turned down, not silenced";
    }
}

TEST_F(MasterLimiterTest, TheGainMovesSmoothlyAndReturnsToRestWhenTheMixQuietens) {
    MasterLimiter limiter(48000);
    // A steady tone at twice full scale, then a quiet one.
    std::vector<float> block(2 * 48000);
    for (int i = 0; i < 48000; ++i)
        block[size_t(2 * i)] = block[size_t(2 * i + 1)] = 2.0f * float(std::sin(2 * M_PI * 200 * i / 48000));
    limiter.process(block.data(), 48000);
    const float ceiling = std::pow(10.0f, MasterLimiter::kThresholdDb / 20.0f);
    for (int i = 1; i < 48000; ++i) {
        // Per-sample steps of the output stay small: no jump of a gain switch.
        EXPECT_LT(std::fabs(block[size_t(2 * i)] - block[size_t(2 * i - 2)]), 0.1f) << i;
        // Scaled, not flattened: the wave keeps its shape (a clipped one would be a near square).
        if (i > 2400) {
            EXPECT_NEAR(block[size_t(2 * i)], ceiling * std::sin(2 * M_PI * 200 * i / 48000), 0.06f * ceiling) << i;
        }
    }
    EXPECT_LT(limiter.gain(), 0.5f);
    std::vector<float> quiet(2 * 48000, 0.25f);
    limiter.process(quiet.data(), 48000);
    EXPECT_FLOAT_EQ(limiter.gain(), 1.0f) << "released within a second";
    EXPECT_FLOAT_EQ(quiet.back(), 0.25f);
    // An engine advancing without output releases the same way.
    limiter.process(block.data(), 4800);
    ASSERT_LT(limiter.gain(), 1.0f);
    limiter.advance(48000);
    EXPECT_FLOAT_EQ(limiter.gain(), 1.0f);
}

TEST_F(MasterLimiterTest, TheKneeAndTheSafetyStageAreContinuous) {
    struct Case {
        float peak, gain;
    };
    auto db = [](float v) { return std::pow(10.0f, v / 20.0f); };
    const Case cases[] = {
        {0.5f, 1.0f},
        {db(-2.0f), 1.0f},        // below and at the knee's start
        {db(-1.0f), db(-0.25f)},  // the knee's middle: a quarter of its half-width
        {1.0f, db(-1.0f)},        // the knee's end meets the limit
        {2.0f, db(-1.0f) / 2.0f}, // above: everything beyond -1 dBFS is taken off
    };
    for (const Case& c : cases) EXPECT_NEAR(MasterLimiter::targetGain(c.peak), c.gain, 1e-4f) << c.peak;
    for (float x = 0.0f; x < 3.0f; x += 0.001f) {
        EXPECT_LT(MasterLimiter::soften(x), 1.0f);
        EXPECT_LE(MasterLimiter::soften(x), x + 1e-7f);
        EXPECT_NEAR(MasterLimiter::soften(x + 0.001f) - MasterLimiter::soften(x), 0.0005f, 0.0006f) << x;
        EXPECT_EQ(MasterLimiter::soften(-x), -MasterLimiter::soften(x));
    }
    EXPECT_EQ(MasterLimiter::soften(0.9f), 0.9f);
}

} // namespace
} // namespace tb
