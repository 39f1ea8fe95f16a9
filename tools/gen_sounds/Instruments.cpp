/*
 * Builds each drum hit or note one sample at a time: oscillators and seeded noise are combined,
 * filtered where needed, scaled by decays or adsr, and written to a fresh buffer sized for the hit
 * or for the held time plus a tail. Phases, filters and generators last for one call. What calls
 * share is the counter behind nextSeed(), so adding or reordering a seeded call shifts the random
 * streams of those after it. Bass, epiano, lead, pluck and bell take no seed and repeat exactly
 * for the same arguments and rate.
 */
#include "tools/gen_sounds/Instruments.h"

#include <algorithm>

namespace gen {
namespace {

// At least one frame, so a zero length still gives a usable buffer and a negative count can't turn
// into a huge size_t.
Buffer make(double seconds, int rate) { return Buffer(size_t(std::max(1, frames(seconds, rate)))); }

// Cents to a frequency ratio.
double cents(double c) { return std::pow(2.0, c / 1200.0); }

} // namespace

Buffer Instruments::kick(double punch) const {
    Buffer b = make(0.5, rate);
    Rng rng(nextSeed());
    Svf click;
    click.set(2500.0, 0.7, rate);
    double phase = 0.0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate;
        // The pitch drops from 150 Hz towards 46 Hz; after 35 ms it is 46 + 104 * 0.37, about 84
        // Hz.
        const double hz = 46.0 + (150.0 - 46.0) * std::exp(-t / 0.035);
        // Phase is summed in cycles because hz changes each sample; sin(kTwoPi * hz * t) would
        // bend the pitch wrongly during the drop.
        phase += hz / rate;
        const double body = std::sin(kTwoPi * phase) * std::exp(-t / 0.24) * std::min(1.0, t / 0.001);
        click.tick(rng.noise());
        const double c = click.hp * std::exp(-t / 0.004) * 0.35 * punch;
        // Dividing by tanh(1.4) maps an input of 1 back to 1, so the drive adds harmonics without
        // lowering a full-scale peak.
        b[i] = float(std::tanh(1.4 * (body + c)) / std::tanh(1.4));
    }
    return b;
}

Buffer Instruments::snare(double tone, double length) const {
    // length stretches the buffer and the noise decay together, so the noise has always fallen to
    // exp(-0.4 / 0.085), about 1%, at the end. The two body tones keep their own decay times.
    Buffer b = make(0.4 * length, rate);
    Rng rng(nextSeed());
    Svf band, high;
    band.set(2400.0, 0.8, rate);
    high.set(1200.0, 0.7, rate);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate;
        const double n = rng.noise();
        band.tick(n);
        high.tick(n);
        const double noise = (0.9 * band.bp + 0.5 * high.hp) * std::exp(-t / (0.085 * length));
        const double body = tone * (0.55 * std::sin(kTwoPi * 185.0 * t) * std::exp(-t / 0.045) +
                                    0.25 * std::sin(kTwoPi * 330.0 * t) * std::exp(-t / 0.03));
        b[i] = float((noise + body) * std::min(1.0, t / 0.0007));
    }
    return b;
}

Buffer Instruments::hat(bool open, double length) const {
    const double decay = (open ? 0.22 : 0.03) * length;
    // Six time constants leave about 0.25% of the level at the cut: 1.32 s open and 0.18 s closed
    // when length is 1.
    Buffer b = make(decay * 6.0, rate);
    Rng rng(nextSeed());
    static const double kMetal[6] = {263.0, 400.0, 421.0, 474.0, 587.0, 845.0};
    Osc osc[6];
    Svf hp, bp;
    hp.set(6500.0, 0.7, rate);
    bp.set(8500.0, 1.2, rate);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate;
        double m = 0.0;
        for (int k = 0; k < 6; ++k) m += osc[k].pulse(kMetal[k] * 1.6, rate);
        const double x = m / 6.0 + 0.7 * rng.noise();
        hp.tick(x);
        // The band-pass is fed from the high-pass, so the peak it adds near 8.5 kHz brings back
        // none of the lows just removed.
        bp.tick(hp.hp);
        b[i] = float((0.6 * hp.hp + 0.6 * bp.bp) * std::exp(-t / decay) * std::min(1.0, t / 0.0005));
    }
    return b;
}

Buffer Instruments::tom(double hz) const {
    Buffer b = make(0.6, rate);
    Rng rng(nextSeed());
    Svf lp;
    lp.set(hz * 4.0, 0.7, rate);
    double phase = 0.0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate;
        // Starts at 1.6 times the target and settles on it: a 70 Hz tom begins at 112 Hz.
        const double f = hz * (1.0 + 0.6 * std::exp(-t / 0.04));
        phase += f / rate;
        lp.tick(rng.noise());
        const double v = std::sin(kTwoPi * phase) * std::exp(-t / 0.2) + 0.4 * lp.lp * std::exp(-t / 0.05);
        b[i] = float(v * std::min(1.0, t / 0.001));
    }
    return b;
}

Buffer Instruments::crash() const {
    Buffer b = make(2.2, rate);
    Rng rng(nextSeed());
    static const double kMetal[6] = {293.0, 447.0, 531.0, 672.0, 811.0, 1033.0};
    Osc osc[6];
    Svf hp, lp;
    hp.set(3500.0, 0.6, rate);
    lp.set(9500.0, 0.6, rate);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate;
        double m = 0.0;
        for (int k = 0; k < 6; ++k) m += osc[k].pulse(kMetal[k] * 2.3, rate);
        hp.tick(0.25 * m / 6.0 + rng.noise());
        lp.tick(hp.hp);
        // The two decays add up to 1 at the start: a fifth of the level is a quick splash, the
        // rest a long wash.
        const double env = std::exp(-t / 0.55) * 0.8 + 0.2 * std::exp(-t / 0.06);
        b[i] = float(lp.lp * env * std::min(1.0, t / 0.002));
    }
    return b;
}

Buffer Instruments::timpani(double hz, double seconds) const {
    Buffer b = make(seconds + 1.6, rate);
    Rng rng(nextSeed());
    // A roll: soft strokes at about 14 a second, each a few decaying partials.
    const double strokes = std::max(1.0, std::floor(seconds * 14.0));
    for (int s = 0; s < int(strokes); ++s) {
        // The jitter of up to 10 ms is well under the 71 ms between strokes, so they stay in
        // order.
        const double t0 = s / 14.0 + rng.range(0.0, 0.01);
        // The last factor makes a roll swell from 0.6 towards 1. A single stroke skips the random
        // part and comes out at exactly 0.6.
        const double amp = (strokes == 1.0 ? 1.0 : 0.35 + 0.25 * rng.uniform()) * (0.6 + 0.4 * s / strokes);
        const int start = frames(t0, rate);
        for (size_t i = size_t(start); i < b.size(); ++i) {
            const double t = double(i - size_t(start)) / rate;
            if (t > 1.6) break;
            const double v = std::sin(kTwoPi * hz * t) * std::exp(-t / 0.6) +
                             0.5 * std::sin(kTwoPi * hz * 1.5 * t) * std::exp(-t / 0.3) +
                             0.25 * std::sin(kTwoPi * hz * 1.99 * t) * std::exp(-t / 0.2);
            // Added, not assigned, since a stroke rings for up to 1.6 s and overlaps the ones
            // after it.
            b[i] += float(amp * v * std::min(1.0, t / 0.002));
        }
    }
    return b;
}

Buffer Instruments::bass(double note, double seconds, double brightness) const {
    Buffer b = make(seconds + 0.3, rate);
    const double f = midiHz(note);
    Osc saw(0.0), sub(0.25);
    Svf lp;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate;
        // brightness scales just the decaying part, so the settled tone is the same for any value.
        // With f = 55 Hz and brightness 1 the cutoff falls from about 1300 Hz to about 200 Hz.
        lp.set(120.0 + f * 1.5 + 1100.0 * brightness * std::exp(-t / 0.11), 1.3, rate);
        const double x = 0.6 * saw.saw(f, rate) + 0.7 * sub.sine(f, rate);
        lp.tick(x);
        const double env = adsr(t, 0.004, 0.25, 0.75, seconds, 0.05);
        // The envelope comes after tanh, so the amount of distortion doesn't change as the note
        // fades.
        b[i] = float(std::tanh(1.5 * lp.lp) * env);
    }
    return b;
}

Buffer Instruments::pad(double note, double seconds) const {
    Buffer b = make(seconds + 1.4, rate);
    Rng rng(nextSeed());
    const double f = midiHz(note);
    const double detune[3] = {-9.0, 0.0, 8.0};
    Osc osc[3] = {Osc(rng.uniform()), Osc(rng.uniform()), Osc(rng.uniform())};
    Svf lp;
    // The cutoff follows the note up to about 267 Hz, then stays at 1600 Hz so that high pads
    // don't turn bright.
    lp.set(std::min(1600.0, f * 6.0), 0.7, rate);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate;
        double x = 0.0;
        // Small offsets make the saws beat slowly: at 440 Hz, 9 cents down is about 437.7 Hz, or
        // some 2.3 beats a second.
        for (int k = 0; k < 3; ++k) x += osc[k].saw(f * cents(detune[k]), rate);
        lp.tick(x / 3.0);
        b[i] = float(lp.lp * adsr(t, 0.35, 0.6, 0.8, seconds, 0.45));
    }
    return b;
}

Buffer Instruments::epiano(double note, double seconds) const {
    Buffer b = make(seconds + 1.2, rate);
    const double f = midiHz(note);
    double pc = 0.0, pm = 0.0, pt = 0.0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate;
        const double index = 0.25 + 1.6 * std::exp(-t / 0.25);
        pm += f / rate;
        pt += f * 7.0 / rate;
        pc += f / rate;
        const double mod = std::sin(kTwoPi * pm);
        // Phase modulation with the modulator at the note's own frequency, so the overtones stay
        // harmonic. index is in radians and falls from 1.85 to 0.25, giving a bright strike and a
        // nearly pure tail.
        const double body = std::sin(kTwoPi * pc + index * mod);
        const double tine = 0.25 * std::sin(kTwoPi * pt) * std::exp(-t / 0.03);
        const double env = adsr(t, 0.002, 0.7, 0.35, seconds, 0.25);
        b[i] = float((body + tine) * env);
    }
    return b;
}

Buffer Instruments::lead(double note, double seconds, double vibrato) const {
    Buffer b = make(seconds + 0.4, rate);
    const double f = midiHz(note);
    Osc tri, pul, vib;
    Svf lp;
    lp.set(std::min(3200.0, f * 5.0), 0.8, rate);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate;
        // Depth is in semitones. Vibrato starts at 0.18 s and is full at 0.43 s, so short notes
        // stay steady.
        const double depth = vibrato * 0.22 * std::clamp((t - 0.18) / 0.25, 0.0, 1.0);
        const double hz = f * std::pow(2.0, depth * vib.sine(5.3, rate) / 12.0);
        const double x = 0.7 * tri.triangle(hz, rate) + 0.3 * pul.pulse(hz, rate, 0.3);
        lp.tick(x);
        b[i] = float(lp.lp * adsr(t, 0.015, 0.25, 0.8, seconds, 0.1));
    }
    return b;
}

Buffer Instruments::brass(double note, double seconds, double brightness) const {
    Buffer b = make(seconds + 0.35, rate);
    Rng rng(nextSeed());
    const double f = midiHz(note);
    Osc a(rng.uniform()), c(rng.uniform()), vib;
    Svf lp;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate;
        const double swell = (1.0 - std::exp(-t / 0.04)) * (0.75 + 0.25 * std::exp(-t / 0.25));
        // The cutoff opens with the swell, from 1.2 * f at the start to about 4.95 * f once
        // settled at brightness 1.
        lp.set(f * (1.2 + 5.0 * brightness * swell), 0.9, rate);
        const double depth = 0.12 * std::clamp((t - 0.25) / 0.3, 0.0, 1.0);
        const double hz = f * std::pow(2.0, depth * vib.sine(5.0, rate) / 12.0);
        lp.tick(0.5 * a.saw(hz * cents(-5.0), rate) + 0.5 * c.saw(hz * cents(5.0), rate));
        b[i] = float(lp.lp * adsr(t, 0.03, 0.3, 0.85, seconds, 0.09));
    }
    return b;
}

Buffer Instruments::pluck(double note, double seconds) const {
    Buffer b = make(seconds + 0.6, rate);
    const double f = midiHz(note);
    Osc saw, sq(0.1);
    Svf lp;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate;
        // The filter closes from 10.5 * f towards 1.5 * f, and this sweep gives the plucked
        // attack.
        lp.set(f * (1.5 + 9.0 * std::exp(-t / 0.08)), 1.1, rate);
        lp.tick(0.6 * saw.saw(f, rate) + 0.4 * sq.pulse(f, rate, 0.5));
        b[i] = float(lp.lp * adsr(t, 0.002, 0.35, 0.15, seconds, 0.15));
    }
    return b;
}

Buffer Instruments::strings(double note, double seconds) const {
    Buffer b = make(seconds + 0.3, rate);
    Rng rng(nextSeed());
    const double f = midiHz(note);
    const double detune[3] = {-7.0, 0.0, 6.0};
    Osc osc[3] = {Osc(rng.uniform()), Osc(rng.uniform()), Osc(rng.uniform())};
    Svf lp;
    lp.set(std::min(2800.0, f * 7.0), 0.8, rate);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate;
        double x = 0.0;
        for (int k = 0; k < 3; ++k) x += osc[k].saw(f * cents(detune[k]), rate);
        lp.tick(x / 3.0);
        b[i] = float(lp.lp * adsr(t, 0.008, 0.1, 0.55, seconds, 0.07));
    }
    return b;
}

Buffer Instruments::power(double note, double seconds) const {
    Buffer b = make(seconds + 0.25, rate);
    Rng rng(nextSeed());
    const double ratios[3] = {1.0, 1.4983, 2.0};
    Osc osc[6];
    for (Osc& o : osc) o = Osc(rng.uniform());
    Svf lp, hp;
    lp.set(2600.0, 0.9, rate);
    hp.set(90.0, 0.7, rate);
    const double f = midiHz(note);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate;
        double x = 0.0;
        // Each chord tone k owns oscillators 2k and 2k + 1, tuned 4 cents below and above it.
        for (int k = 0; k < 3; ++k)
            x += osc[2 * k].saw(f * ratios[k] * cents(-4.0), rate) +
                 osc[2 * k + 1].saw(f * ratios[k] * cents(4.0), rate);
        // Distorting the sum, not each saw, makes the tones interact. The filters must follow:
        // they trim the rumble and fizz this creates.
        const double driven = std::tanh(3.5 * x / 6.0);
        hp.tick(driven);
        lp.tick(hp.hp);
        b[i] = float(lp.lp * adsr(t, 0.003, 0.2, 0.7, seconds, 0.05));
    }
    return b;
}

Buffer Instruments::bell(double note, double seconds) const {
    Buffer b = make(seconds + 1.5, rate);
    const double f = midiHz(note);
    double pc = 0.0, pm = 0.0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate;
        pm += f * 3.5 / rate;
        pc += f / rate;
        // With no floor under the index, the modulation dies out and leaves a plain sine at f.
        const double index = 1.8 * std::exp(-t / 0.25);
        const double v = std::sin(kTwoPi * pc + index * std::sin(kTwoPi * pm)) +
                         0.3 * std::sin(kTwoPi * f * 2.76 * t) * std::exp(-t / 0.2);
        b[i] = float(v * adsr(t, 0.002, 0.9, 0.0, seconds, 0.5) * std::exp(-t / 1.5));
    }
    return b;
}

} // namespace gen
