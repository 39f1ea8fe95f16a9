/*
 * Turns one run seed into repeatable random numbers. Pcg32 steps a 64-bit state and scrambles the
 * old state into 32 bits, and the float, direction and normal draws build on that. The Random
 * functions derive generator seeds from the run seed; nextStreamSeed also counts its calls, so
 * their order decides who gets which seed.
 */
#include "platform/core/Random.h"

#include <algorithm>
#include <cmath>

namespace tb {

void Pcg32::reseed(std::uint64_t seed) {
    state_ = 0;
    // The increment must be odd for the generator to reach its full period.
    inc_ = (seed << 1u) | 1u;
    next();
    state_ += 0x853c49e6748fea9bULL + seed;
    next();
}

std::uint32_t Pcg32::next() {
    std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

// 24 bits fit a float exactly, so the largest result, 16777215/16777216, stays below 1.
float Pcg32::next01() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }

glm::vec3 Pcg32::unitVector() {
    // Equal slices of height cover equal areas of a sphere, so a uniform z gives no crowding at
    // the poles.
    float z = range(-1.0f, 1.0f);
    float phi = range(0.0f, 6.28318530718f);
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(phi), r * std::sin(phi), z};
}

float Pcg32::gaussian(float spread) {
    if (spread <= 0.0f) return 0.0f;
    // Box-Muller on two uniform draws.
    float u = std::max(next01(), 1e-7f), v = next01();
    return spread * std::sqrt(-2.0f * std::log(u)) * std::cos(6.28318530718f * v);
}

namespace Random {
namespace {

std::uint64_t g_seed = kDefaultSeed;
std::uint64_t g_streams = 0;

// SplitMix64's finaliser: nearby inputs give unrelated outputs.
std::uint64_t scramble(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30u)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27u)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31u);
}

} // namespace

void setSeed(std::uint64_t seed) {
    g_seed = seed;
    g_streams = 0;
}

std::uint64_t seed() { return g_seed; }

std::uint64_t nextStreamSeed() { return scramble(scramble(g_seed) + ++g_streams); }

std::uint64_t mixWithRun(std::uint64_t authored) { return scramble(scramble(g_seed) ^ scramble(~authored)); }

} // namespace Random
} // namespace tb
