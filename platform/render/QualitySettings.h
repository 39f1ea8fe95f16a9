#pragma once
// The graphic quality level (1..5, the preference "QualityLevel", default 5) as a table, pure (no GL).
// The renderer reads QualitySettings::current() at the start of every frame and follows it
// (shadow map size and filter, MSAA, render scale). The particle count scale is applied by whoever
// owns the emitters (the ParticleSystem component: ParticleEmitter::setCountScale).
//
//  level  shadow map  PCF taps  MSAA  render scale  particles
//    1      off          -        0      0.75         0.25
//    2      512          1        0      1.0          0.5
//    3     1024          1        0      1.0          0.75
//    4     2048          4        2      1.0          1.0
//    5     2048          9        4      1.0          1.0
// A PCF tap is one hardware-filtered 2x2 depth comparison; 4 and 9 taps spread over a grid. Taps
// are the dearest part of a frame on a software rasteriser (1 -> 4 taps: about +25% frame time on
// two cores), hence one tap up to level 3.
namespace tb {

struct QualityLevel {
    int level = 5;
    int shadowMapSize = 2048; // 0: no shadows
    int pcfTaps = 9;          // 1, 4 or 9
    int msaaSamples = 4;      // 0 = off
    float renderScale = 1.0f; // 3D scene resolution relative to the window's drawable size
    float particleScale = 1.0f;
};

class QualitySettings {
public:
    static constexpr int kMinLevel = 1;
    static constexpr int kMaxLevel = 5;
    static constexpr int kDefaultLevel = 5;

    static const QualityLevel& current();
    static int level() { return current().level; }
    static void set(int level);                   // clamped to 1..5
    static const QualityLevel& forLevel(int level); // clamped to 1..5
};

} // namespace tb
