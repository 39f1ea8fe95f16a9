/*
 * Checks the quality table for levels 1 to 5 and the rules that pick the current level. The level
 * and its override are static state shared by the whole process, so the order of calls matters
 * within and between tests.
 */
#include <gtest/gtest.h>

#include "platform/render/QualitySettings.h"

namespace tb {
namespace {

TEST(QualitySettings, TableAndClamping) {
    // Holds only while nothing earlier in the process has set a level.
    EXPECT_EQ(QualitySettings::level(), QualitySettings::kDefaultLevel);
    int prevShadow = -1;
    float prevParticles = 0.0f;
    for (int level = 1; level <= 5; ++level) {
        const QualityLevel& q = QualitySettings::forLevel(level);
        EXPECT_EQ(q.level, level);
        EXPECT_GE(q.shadowMapSize, prevShadow);
        EXPECT_GE(q.particleScale, prevParticles);
        EXPECT_GT(q.renderScale, 0.0f);
        EXPECT_LE(q.renderScale, 1.0f);
        EXPECT_EQ(q.leanSprites, level == 1) << "the lighter sprites only at the leanest level";
        prevShadow = q.shadowMapSize;
        prevParticles = q.particleScale;
    }
    EXPECT_EQ(QualitySettings::forLevel(1).shadowMapSize, 0);
    EXPECT_FALSE(QualitySettings::forLevel(1).planarShadows);
    for (int level = 2; level <= 5; ++level) {
        const QualityLevel& q = QualitySettings::forLevel(level);
        // Comparing two booleans for inequality demands exactly one of them: planar shadows or a
        // shadow map, never both or neither.
        EXPECT_NE(q.planarShadows, q.shadowMapSize > 0) << "one shadow technique from level " << level;
    }
    QualitySettings::set(3);
    EXPECT_EQ(QualitySettings::current().level, 3);
    QualitySettings::set(0);
    EXPECT_EQ(QualitySettings::level(), 1);
    QualitySettings::set(99);
    EXPECT_EQ(QualitySettings::level(), 5);
    // Lookups clamp as well as set does, so -4 yields the row of level 1.
    EXPECT_EQ(QualitySettings::forLevel(-4).level, 1);
}

TEST(QualitySettings, ARunsOverrideWinsUntilThePlayerChooses) {
    QualitySettings::set(5);
    QualitySettings::setOverride(2);
    EXPECT_EQ(QualitySettings::level(), 2);
    QualitySettings::set(4); // the stored preference, applied at start-up
    EXPECT_EQ(QualitySettings::level(), 2);
    // Dropping the override reveals the 4 set meanwhile, not the earlier 5: set still records its
    // value while overridden.
    QualitySettings::clearOverride();
    EXPECT_EQ(QualitySettings::level(), 4);
    // The override is clamped too, from 9 to 5.
    QualitySettings::setOverride(9);
    EXPECT_EQ(QualitySettings::level(), 5);
    QualitySettings::clearOverride();
    QualitySettings::set(QualitySettings::kDefaultLevel);
}

} // namespace
} // namespace tb
