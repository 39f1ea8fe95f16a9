#pragma once
// The master bus's limiter: keeps the summed mix away from full scale without clipping it.
//
// Each frame's peak asks a soft knee, 2 dB wide around -1 dBFS, for a gain; the gain envelope
// follows a lower ask at once (so the output never rises above -1 dBFS and the waveform is scaled,
// not flattened) and a higher one smoothly (100 ms release), so the mix swells back without pumping
// or clicks. Without look-ahead the mix is not delayed. A safety stage after it bends anything that
// still came through above 0.9 smoothly towards, never onto, full scale. Below the knee (-2 dBFS,
// about 0.79) with the envelope at rest the mix passes bit for bit unchanged: the mixer's group
// levels sit below the limiter and are heard as set. Audio thread only; no allocation.
namespace tb {

class MasterLimiter {
public:
    static constexpr float kThresholdDb = -1.0f;
    static constexpr float kKneeDb = 2.0f;
    static constexpr float kSafetyStart = 0.9f; // above the settled ceiling (about 0.891)
    static constexpr float kReleaseSeconds = 0.1f;

    explicit MasterLimiter(int sampleRate);

    // Interleaved stereo, in place.
    void process(float* interleaved, int frames);
    // Time passing without output (a headless engine advancing): the envelope releases.
    void advance(int frames);

    float gain() const { return gain_; } // the envelope's current gain, 1 at rest
    // The gain the knee asks for at a peak level (linear).
    static float targetGain(float peak);
    // The safety stage: the identity up to kSafetyStart, then a smooth bend below 1.
    static float soften(float sample);

private:
    float release_;
    float releasePerFrame_; // what remains of the gap to 1 after one frame of release
    float gain_ = 1.0f;
};

} // namespace tb
