#pragma once
// The run's one seed and the generators made from it. Every random choice in the game draws from a
// generator seeded through here, so a run repeats exactly under the same seed (the headless
// default is fixed; see the command line's --seed).
#include <cstdint>

#include <glm/glm.hpp>

namespace tb {

// Small deterministic generator (PCG32). Same seed, same sequence, on every platform.
class Pcg32 {
public:
    explicit Pcg32(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed);
    std::uint32_t next();
    float next01(); // [0, 1)
    float range(float lo, float hi) { return lo + (hi - lo) * next01(); }
    glm::vec3 unitVector(); // uniform on the unit sphere
    // Normally distributed around 0 with this standard deviation (0 or less: always 0, no draw).
    float gaussian(float spread);

private:
    std::uint64_t state_ = 0;
    std::uint64_t inc_ = 1;
};

namespace Random {

inline constexpr std::uint64_t kDefaultSeed = 1;

// Sets the run's seed and starts its sequence of stream seeds again.
void setSeed(std::uint64_t seed);
std::uint64_t seed();
// A seed for one more generator: the n-th call after setSeed gives the same value in every run
// of that seed, and different calls give unrelated values.
std::uint64_t nextStreamSeed();
// A seed for an authored generator (a particle effect's own seed), tied to the run's seed, so
// every play of the effect in one run looks the same.
std::uint64_t mixWithRun(std::uint64_t authored);

} // namespace Random
} // namespace tb
