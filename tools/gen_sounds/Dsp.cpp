/*
 * Generates and shapes the raw material of the sound clips, one sample or one buffer at a time.
 * Filters and oscillators keep their state between calls, so samples must be asked for in time
 * order and one object serves one voice. Envelopes and loop frequencies are plain functions of
 * time, while the buffer helpers work in place on finished samples. A clip typically runs from
 * oscillators or noise through a filter, is summed with mixInto, and is then levelled and either
 * faded at its edges or prepared as a loop.
 */
#include "tools/gen_sounds/Dsp.h"

#include <algorithm>

namespace gen {

// Computes the coefficients and leaves the filter's memory alone, so it may be called before each
// tick to sweep the cutoff. The clamp stays below half the rate, where the tangent would blow up:
// at 44100 Hz the highest cutoff is 21609 Hz.
void Svf::set(double cutoff, double q, double rate) {
    cutoff = std::clamp(cutoff, 5.0, rate * 0.49);
    g_ = std::tan(kPi * cutoff / rate);
    k_ = 1.0 / std::max(q, 0.05);
    a1_ = 1.0 / (1.0 + g_ * (g_ + k_));
    a2_ = g_ * a1_;
    a3_ = g_ * a2_;
}

// Solves both integrators for this sample at once, then stores their new states. The three outputs
// belong to the same input and hold until the next tick.
void Svf::tick(double x) {
    const double v3 = x - ic2_;
    const double v1 = a1_ * ic1_ + a2_ * v3;
    const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    lp = v2;
    bp = v1;
    hp = x - k_ * v1 - v2;
}

namespace {

double blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

} // namespace

void Osc::advance(double dt) {
    phase_ += dt;
    phase_ -= std::floor(phase_);
}

double Osc::sine(double hz, double rate) {
    const double v = std::sin(kTwoPi * phase_);
    advance(hz / rate);
    return v;
}

double Osc::saw(double hz, double rate) {
    // A step of at most half a cycle keeps the two corrected zones of blep from overlapping.
    const double dt = std::min(hz / rate, 0.5);
    const double v = 2.0 * phase_ - 1.0 - blep(phase_, dt);
    advance(dt);
    return v;
}

double Osc::pulse(double hz, double rate, double width) {
    const double dt = std::min(hz / rate, 0.5);
    double v = phase_ < width ? 1.0 : -1.0;
    v += blep(phase_, dt);
    // The falling edge sits at phase width, so the phase is shifted to put that edge at 0 and
    // wrapped back into [0, 1) for blep.
    double t2 = phase_ - width;
    t2 -= std::floor(t2);
    v -= blep(t2, dt);
    advance(dt);
    return v;
}

double Osc::triangle(double hz, double rate) {
    const double dt = std::min(hz / rate, 0.5);
    const double sq = pulse(hz, rate, 0.5);
    // Half a cycle lasts 0.5 / dt samples, each adding 4 * dt, so the sum climbs by 2, from -1 to
    // 1. The call to pulse has already advanced the phase.
    tri_ = tri_ + 4.0 * dt * sq;
    tri_ *= 0.9995; // leak keeps it centred
    return tri_;
}

double adsr(double t, double attack, double decay, double sustain, double hold, double release) {
    if (t < 0.0) return 0.0;
    auto level = [&](double u) {
        if (u < attack) return u / attack;
        return sustain + (1.0 - sustain) * std::exp(-(u - attack) / std::max(decay, 1e-4));
    };
    if (t < hold) return level(t);
    // The release starts from the level really reached: with an attack of 0.1 and a hold of 0.05
    // it falls from 0.5, without a jump.
    const double atRelease = level(hold);
    return atRelease * std::exp(-(t - hold) / std::max(release, 1e-4));
}

// At least one cycle is kept. For 2.7 Hz in 2 seconds, 5.4 cycles round to 5, which gives 2.5 Hz.
double loopHz(double hz, double seconds) { return std::max(1.0, std::round(hz * seconds)) / seconds; }

void mixInto(Buffer& dst, const Buffer& src, int at, float gain, bool wrap) {
    const int n = int(dst.size());
    if (n == 0) return;
    for (size_t i = 0; i < src.size(); ++i) {
        long j = long(at) + long(i);
        if (wrap) {
            j %= n;
            if (j < 0) j += n;
        } else if (j < 0 || j >= n) {
            continue;
        }
        dst[size_t(j)] += gain * src[i];
    }
}

void prepareLoop(Buffer& b, int rate, bool rotate) {
    if (b.empty()) return;
    double mean = 0.0;
    for (float x : b) mean += x;
    mean /= double(b.size());
    for (float& x : b) x = float(x - mean);
    if (!rotate) return;
    const long n = long(b.size());
    const long w = std::max(1L, long(0.002 * rate));
    long best = 0;
    double bestEnergy = 1e300;
    for (long i = 0; i < n; ++i) {
        // Indices wrap around, so a crossing at the seam counts too, and so does the energy on
        // both sides of it. If there is no rising crossing, best stays 0 and nothing turns.
        const float prev = b[size_t((i + n - 1) % n)];
        if (!(prev < 0.0f && b[size_t(i)] >= 0.0f)) continue;
        double e = 0.0;
        for (long k = -w; k <= w; ++k) {
            const double x = b[size_t(((i + k) % n + n) % n)];
            e += x * x;
        }
        if (e < bestEnergy) {
            bestEnergy = e;
            best = i;
        }
    }
    std::rotate(b.begin(), b.begin() + best, b.end());
}

double peak(const Buffer& b) {
    double p = 0.0;
    for (float x : b) p = std::max(p, double(std::abs(x)));
    return p;
}

double normalize(Buffer& b, double peakDb) {
    const double p = peak(b);
    // A silent buffer is left as it is, which also avoids a division by zero.
    if (p <= 0.0) return 1.0;
    const double scale = std::pow(10.0, peakDb / 20.0) / p;
    for (float& x : b) x = float(x * scale);
    return scale;
}

void fadeEdges(Buffer& b, int rate, double inSeconds, double outSeconds) {
    const int n = int(b.size());
    const int fin = std::min(n, frames(inSeconds, rate));
    const int fout = std::min(n, frames(outSeconds, rate));
    for (int i = 0; i < fin; ++i) b[size_t(i)] *= float(i) / float(fin);
    for (int i = 0; i < fout; ++i) b[size_t(n - 1 - i)] *= float(i) / float(fout);
}

void saturate(Buffer& b, double drive) {
    for (float& x : b) x = float(std::tanh(drive * x) / drive);
}

Buffer reverb(const Buffer& in, int rate, double size, double damping, bool circular) {
    // Freeverb's tunings (at 44.1 kHz), scaled to the rate and the room size.
    const int combTune[4] = {1116, 1188, 1277, 1356};
    const int allTune[2] = {556, 441};
    const double scale = rate / 44100.0;
    struct Comb {
        std::vector<double> buf;
        size_t i = 0;
        double store = 0.0;
    } combs[4];
    struct AllPass {
        std::vector<double> buf;
        size_t i = 0;
    } alls[2];
    for (int c = 0; c < 4; ++c)
        combs[c].buf.assign(size_t(std::max(1.0, combTune[c] * scale * (0.6 + 0.6 * size))), 0.0);
    for (int a = 0; a < 2; ++a) alls[a].buf.assign(size_t(std::max(1.0, allTune[a] * scale)), 0.0);
    const double feedback = 0.70 + 0.26 * size;

    auto tick = [&](double x) {
        double out = 0.0;
        for (Comb& c : combs) {
            const double y = c.buf[c.i];
            // The low-pass inside the feedback path makes high frequencies die away sooner as
            // damping grows.
            c.store = y * (1.0 - damping) + c.store * damping;
            c.buf[c.i] = x * 0.015 + c.store * feedback;
            if (++c.i == c.buf.size()) c.i = 0;
            out += y;
        }
        for (AllPass& a : alls) {
            const double b = a.buf[a.i];
            a.buf[a.i] = out + b * 0.5;
            if (++a.i == a.buf.size()) a.i = 0;
            out = b - out;
        }
        return out;
    };

    // The result is as long as the input, so a one-shot needs silence at its end for the tail to
    // ring in.
    Buffer wet(in.size());
    if (circular)
        for (int pass = 0; pass < 2; ++pass)
            for (float x : in) tick(double(x));
    for (size_t i = 0; i < in.size(); ++i) wet[i] = float(tick(double(in[i])));
    return wet;
}

} // namespace gen
