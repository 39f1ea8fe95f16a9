#pragma once
// Signal-processing building blocks for the sound generator: a seeded random source, a
// state-variable filter, band-limited oscillators, envelopes, a small reverb and buffer helpers.
// Everything is deterministic: the same calls give the same samples on every run.
#include <cmath>
#include <cstdint>
#include <vector>

namespace gen {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

using Buffer = std::vector<float>; // mono samples at the clip's rate

// xorshift64*: small, fast and the same everywhere.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull) {
        for (int i = 0; i < 4; ++i) next();
    }
    uint64_t next() {
        s_ ^= s_ >> 12;
        s_ ^= s_ << 25;
        s_ ^= s_ >> 27;
        return s_ * 0x2545F4914F6CDD1Dull;
    }
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); } // [0, 1)
    double noise() { return uniform() * 2.0 - 1.0; }                               // [-1, 1)
    double range(double a, double b) { return a + (b - a) * uniform(); }

private:
    uint64_t s_;
};

// Topology-preserving state-variable filter (stable while its cutoff moves).
class Svf {
public:
    void set(double cutoff, double q, double rate);
    void tick(double x);
    double lp = 0.0, bp = 0.0, hp = 0.0;

private:
    double g_ = 0.0, k_ = 1.0, a1_ = 0.0, a2_ = 0.0, a3_ = 0.0;
    double ic1_ = 0.0, ic2_ = 0.0;
};

// A phase-accumulating oscillator with polyBLEP-corrected saw and pulse.
class Osc {
public:
    explicit Osc(double phase = 0.0) : phase_(phase), tri_(phase < 0.5 ? -1.0 + 4.0 * phase : 3.0 - 4.0 * phase) {}
    double sine(double hz, double rate);
    double saw(double hz, double rate);
    double pulse(double hz, double rate, double width = 0.5);
    double triangle(double hz, double rate); // integrated pulse
    double phase() const { return phase_; }

private:
    void advance(double dt);
    double phase_;
    double tri_;
};

// Linear attack, exponential-ish decay to sustain, release after `hold` seconds.
double adsr(double t, double attack, double decay, double sustain, double hold, double release);
// exp(-t / tau) from 0; 0 before.
inline double expDecay(double t, double tau) { return t < 0.0 ? 0.0 : std::exp(-t / tau); }
// Frequency of MIDI note n (69 = A4 = 440 Hz).
inline double midiHz(double n) { return 440.0 * std::pow(2.0, (n - 69.0) / 12.0); }
// The nearest frequency that fits a whole number of cycles into `seconds` (for loops).
double loopHz(double hz, double seconds);

inline int frames(double seconds, int rate) { return int(std::lround(seconds * rate)); }

// dst[at + i] += gain × src[i]; with wrap, indices past the end continue at the start (loops).
void mixInto(Buffer& dst, const Buffer& src, int at, float gain = 1.0f, bool wrap = false);
// Scales to a peak of `peakDb` dBFS. Returns the scale applied.
double normalize(Buffer& b, double peakDb = -1.0);
// Short linear fades at both ends (one-shot clips start and end at zero).
void fadeEdges(Buffer& b, int rate, double inSeconds, double outSeconds);
// tanh saturation keeping unity slope at 0.
void saturate(Buffer& b, double drive);
// For a loop: removes its DC offset and, with rotate, turns it (still seamless) to begin at its
// quietest rising zero crossing, so that starting it does not click.
void prepareLoop(Buffer& b, int rate, bool rotate);
// Runs a one-input filter over a loop twice and keeps the second pass, so the filter's state at
// the start equals its state at the end: the filtered loop has no seam.
template <class F>
void filterLoop(Buffer& b, F&& f) {
    for (float x : b) f(double(x));
    for (float& x : b) x = float(f(double(x)));
}

// A mono Schroeder–Moorer reverb (four damped combs, two all-passes). Returns only the wet
// signal; `circular` runs it over a loop twice so the tail of the end rings into the start.
Buffer reverb(const Buffer& in, int rate, double size, double damping, bool circular);

double peak(const Buffer& b);

} // namespace gen
