#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Random.h"

namespace tb {
namespace {

// The spread of the aiming errors: a normal distribution of the asked width around 0, repeatable
// from its seed; a spread of 0 draws nothing, so it leaves the sequence as it was.
TEST(Pcg32Test, GaussianHasTheAskedSpreadAndRepeatsFromItsSeed) {
    for (float spread : {0.5f, 3.0f}) {
        SCOPED_TRACE(spread);
        Pcg32 random(7);
        const int n = 20000;
        double sum = 0.0, squares = 0.0;
        int beyondTwo = 0;
        for (int i = 0; i < n; ++i) {
            float x = random.gaussian(spread);
            sum += x;
            squares += static_cast<double>(x) * x;
            beyondTwo += std::abs(x) > 2.0f * spread ? 1 : 0;
        }
        double mean = sum / n, deviation = std::sqrt(squares / n - mean * mean);
        EXPECT_NEAR(mean, 0.0, 0.03 * spread);
        EXPECT_NEAR(deviation, spread, 0.03 * spread);
        EXPECT_NEAR(static_cast<double>(beyondTwo) / n, 0.0455, 0.006) << "the tails of a normal distribution";
    }
    Pcg32 a(11), b(11);
    EXPECT_EQ(a.gaussian(0.0f), 0.0f);
    EXPECT_EQ(a.gaussian(-1.0f), 0.0f);
    EXPECT_EQ(a.next(), b.next()) << "no spread, no draw";
    Pcg32 c(11);
    c.next();
    EXPECT_EQ(a.gaussian(2.0f), c.gaussian(2.0f));
}

} // namespace
} // namespace tb
