// Sound effects: engines, guns, explosions, aircraft, interface cues.
#include <algorithm>

#include "tools/gen_sounds/Instruments.h"
#include "tools/gen_sounds/Sounds.h"

namespace gen {
namespace {

// The buffer starts as silence, so sounds can be added to it straight away.
Buffer make(double seconds, int rate) { return Buffer(size_t(frames(seconds, rate))); }
double at(size_t i, int rate) { return double(i) / rate; }

// Circularly low-passed noise (for loops): no seam at the wrap.
Buffer loopNoise(Rng& rng, int n, double cutoff, double q, int rate) {
    Buffer b(static_cast<size_t>(n));
    // Neighbouring noise samples are independent, so the raw noise has no seam. Only the filter's
    // memory could make one, and filterLoop takes care of that.
    for (float& x : b) x = float(rng.noise());
    Svf f;
    f.set(cutoff, q, rate);
    filterLoop(b, [&](double x) {
        f.tick(x);
        return f.lp;
    });
    return b;
}

// The fades come first because they may lower the peak. Scaling afterwards restores the level and
// leaves the zero samples at both ends at zero.
void finish(Buffer& b, int rate, double fadeOut = 0.02) {
    fadeEdges(b, rate, 0.0005, fadeOut);
    normalize(b);
}

// Peak to full scale, a gentle tanh for weight, then the usual -1 dBFS.
void master(Buffer& b, double drive) {
    // Bringing the peak to 1 first makes the drive act equally on quiet and loud mixes. The result
    // then peaks at tanh(drive) / drive, about 0.66 for a drive of 1.3, so callers set the final
    // level with finish or normalize.
    normalize(b, 0.0);
    saturate(b, drive);
}

// A diesel engine loop: firing pulses ringing a resonant body, an exhaust resonance, a
// half-rate chug, rumble, and for a moving tank gear whine and track clatter. Every periodic
// part has a whole number of cycles in the loop and every filter runs circularly.
Buffer engine(int rate, uint64_t seed, double seconds, double fireHz, double bodyHz, double exhaustHz,
              double noiseLevel, double whine, double clatter) {
    Rng rng(seed);
    const int n = frames(seconds, rate);
    // The pulse count below relies on this rounded rate: 34 Hz over 2 seconds is 68 firings, 58 Hz
    // is 116.
    const double fire = loopHz(fireHz, seconds);
    const int pulses = int(std::lround(fire * seconds));
    Buffer exc(static_cast<size_t>(n));
    for (int k = 0; k < pulses; ++k) {
        const double amp = 0.75 + 0.25 * rng.uniform();
        // Each firing sits in the middle of its slot, shifted by up to 0.8 ms so that the engine
        // doesn't sound mechanical. The last one at 58 Hz starts near 1.991 s and lasts 0.03 s, so
        // mixInto has to wrap its tail to the start of the loop.
        const int start = frames((k + 0.5) / fire + rng.range(-0.0008, 0.0008), rate);
        Buffer p(static_cast<size_t>(frames(0.03, rate)));
        for (size_t i = 0; i < p.size(); ++i) {
            const double t = at(i, rate);
            p[i] = float(amp * (std::exp(-t / 0.0025) + 0.35 * rng.noise() * std::exp(-t / 0.006)));
        }
        mixInto(exc, p, start, 1.0f, true);
    }
    Svf body, exhaust;
    body.set(bodyHz, 2.2, rate);
    exhaust.set(exhaustHz, 3.0, rate);
    // Both resonances get their own copy of the same pulses and run side by side, not one after
    // the other.
    Buffer bodyOut = exc, exhaustOut = exc;
    filterLoop(bodyOut, [&](double x) {
        body.tick(x);
        return body.lp;
    });
    filterLoop(exhaustOut, [&](double x) {
        exhaust.tick(x);
        return exhaust.bp;
    });
    Buffer rumble = loopNoise(rng, n, 110.0, 0.8, rate);
    Buffer hiss = loopNoise(rng, n, 1400.0, 0.6, rate);

    // Half the firing rate fits the loop only if the number of firings is even, as 68 and 116 are.
    // An odd count would leave half a cycle and a click at the seam.
    const double chug = fire / 2.0;
    const double wobble = loopHz(2.7, seconds);
    // The pitch is derived from the firing rate and rounded on its own: 58 * 6.3 = 365.4 Hz
    // becomes 365.5 Hz, or 731 cycles in 2 seconds.
    const double whineHz = loopHz(fireHz * 6.3, seconds);
    const double clank = loopHz(8.0, seconds);
    const int clanks = int(std::lround(clank * seconds));
    Buffer tracks(static_cast<size_t>(n));
    // Without clatter the track buffer stays silent and the random source isn't advanced. Nothing
    // after this block draws from it, so the rest of the sound doesn't depend on the choice.
    if (clatter > 0.0) {
        for (int k = 0; k < clanks; ++k) {
            Buffer c(static_cast<size_t>(frames(0.05, rate)));
            // A new filter per clank starts from rest, so no ringing carries over, and its random
            // centre frequency gives each hit its own tone.
            Svf bp;
            bp.set(rng.range(1600.0, 2600.0), 4.0, rate);
            const double amp = 0.6 + 0.4 * rng.uniform();
            for (size_t i = 0; i < c.size(); ++i) {
                bp.tick(rng.noise());
                c[i] = float(amp * bp.bp * std::exp(-at(i, rate) / 0.012));
            }
            mixInto(tracks, c, frames(k / clank + rng.range(0.0, 0.02), rate), 1.0f, true);
        }
    }

    Buffer out(static_cast<size_t>(n));
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = at(i, rate);
        // The slow swing of 7 percent makes five whole cycles in a 2 second loop, so the volume
        // matches at the seam as well.
        const double mod = 1.0 + 0.07 * std::sin(kTwoPi * wobble * t);
        const double v = 1.0 * bodyOut[i] + 0.35 * exhaustOut[i] + 0.25 * std::sin(kTwoPi * chug * t) +
                         noiseLevel * (2.2 * rumble[i] + 0.35 * hiss[i] * (0.6 + 0.4 * std::sin(kTwoPi * fire * t))) +
                         whine * (std::sin(kTwoPi * whineHz * t) + 0.3 * std::sin(kTwoPi * 2.0 * whineHz * t)) +
                         clatter * tracks[i];
        out[i] = float(v * mod);
    }
    master(out, 1.3);
    // Removing the offset can change the peak, so the level is set after this step. The edges
    // aren't faded, since that would be heard as a dip at each repeat.
    prepareLoop(out, rate, true);
    normalize(out);
    return out;
}

// A blast: a crack, a noise burst whose low-pass closes, a short pitched-down thump and a long
// low rumble.
void blast(Buffer& out, int rate, Rng& rng, int start, double size, double gain) {
    // Adds to what the buffer holds, from start to its end, so several blasts can overlap. A
    // larger size lengthens the burst, the thump and the rumble, while the attack and the crack
    // keep their length. The start must not be negative, as it is turned into an unsigned index.
    Svf lp, rumbleLp, crackHp;
    rumbleLp.set(120.0, 0.7, rate);
    crackHp.set(2500.0, 0.7, rate);
    double phase = 0.0;
    for (size_t i = size_t(start); i < out.size(); ++i) {
        const double t = at(i - size_t(start), rate);
        // One noise sample feeds the three filters, so crack, burst and rumble are parts of the
        // same event and the random source advances once per sample.
        const double n = rng.noise();
        // The cutoff falls from 5660 Hz towards 160 Hz, which turns the bright burst dull as it
        // fades.
        lp.set(160.0 + 5500.0 * std::exp(-t / (0.12 * size)), 0.7, rate);
        lp.tick(n);
        rumbleLp.tick(n);
        crackHp.tick(n);
        const double f = 36.0 + 70.0 * std::exp(-t / 0.04);
        // The phase is summed step by step because the frequency slides from 106 towards 36 Hz.
        // Multiplying the current frequency by the time would give a wrong pitch.
        phase += f / rate;
        const double attack = std::min(1.0, t / 0.0015);
        const double v = 0.8 * crackHp.hp * std::exp(-t / 0.008) + 1.0 * lp.lp * std::exp(-t / (0.22 * size)) +
                         0.45 * std::sin(kTwoPi * phase) * std::exp(-t / (0.09 * size)) +
                         3.0 * rumbleLp.lp * std::exp(-t / (0.55 * size));
        out[i] += float(gain * attack * v);
    }
}

// Short bright clicks of burning debris, denser early on.
void crackles(Buffer& out, int rate, Rng& rng, double from, double to, int count, double gain) {
    for (int k = 0; k < count; ++k) {
        const double u = rng.uniform();
        // Squaring the uniform number crowds the clicks towards the beginning. Between 0.03 and
        // 0.9 s, a draw of 0.5 lands at about 0.25 s, so half of them are expected in the first
        // quarter.
        const double t0 = from + (to - from) * u * u;
        Svf bp;
        bp.set(rng.range(1200.0, 4200.0), 2.0, rate);
        Buffer c(static_cast<size_t>(frames(0.012, rate)));
        const double amp = gain * rng.range(0.3, 1.0) * std::exp(-(t0 - from) / ((to - from) * 0.5));
        for (size_t i = 0; i < c.size(); ++i) {
            bp.tick(rng.noise());
            c[i] = float(amp * bp.bp * std::exp(-at(i, rate) / 0.002));
        }
        // There is no wrapping here, so a click that runs over the end of the clip is cut off.
        mixInto(out, c, frames(t0, rate));
    }
}

} // namespace

// Whine and clatter are zero for a standing tank.
Buffer engineIdle(int rate) { return engine(rate, 101, 2.0, 34.0, 170.0, 480.0, 0.6, 0.0, 0.0); }

Buffer engineDriving(int rate) { return engine(rate, 102, 2.0, 58.0, 320.0, 820.0, 0.9, 0.035, 0.1); }

Buffer shotCharging(int rate) {
    Buffer b = make(0.8, rate);
    Rng rng(103);
    Osc saw, sine, trem;
    Svf lp, hiss;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = at(i, rate);
        // The rise is complete at 0.75 s and the last 0.05 s hold the top pitch while the clip
        // fades out.
        const double u = std::min(t / 0.75, 1.0);
        // The pitch climbs by equal ratios, which the ear hears as an even rise: 190 Hz at the
        // start, about 425 Hz halfway and 950 Hz at the top.
        const double f = 190.0 * std::pow(950.0 / 190.0, u);
        // The cutoff follows the pitch, from 665 to 3325 Hz, so the tone keeps its colour while it
        // rises.
        lp.set(f * 3.5, 1.5, rate);
        lp.tick(0.5 * saw.saw(f, rate) + 0.5 * sine.sine(f * 0.5, rate));
        hiss.set(f * 2.2, 2.5, rate);
        hiss.tick(rng.noise());
        // The volume dips between 1 and 0.65, faster and faster, from 12 to 38 times a second. The
        // oscillator's running phase keeps this change of speed smooth.
        const double tremolo = 1.0 - 0.35 * (0.5 + 0.5 * trem.sine(12.0 + 26.0 * u, rate));
        const double env = std::min(1.0, t / 0.04) * (0.45 + 0.55 * u);
        b[i] = float(env * tremolo * (lp.lp + 0.35 * hiss.bp));
    }
    finish(b, rate, 0.05);
    return b;
}

Buffer shotFiring(int rate) {
    Buffer b = make(1.1, rate);
    Rng rng(104);
    Svf lp, tail, crack;
    tail.set(260.0, 0.7, rate);
    crack.set(3000.0, 0.7, rate);
    double phase = 0.0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = at(i, rate);
        const double n = rng.noise();
        // The moving low-pass closes from 5000 towards 200 Hz and gives the body of the shot. The
        // two fixed filters take the same noise for the sharp crack and the longer tail.
        lp.set(200.0 + 4800.0 * std::exp(-t / 0.06), 0.7, rate);
        lp.tick(n);
        tail.tick(n);
        crack.tick(n);
        // A summed phase again, as the thump drops from 125 towards 45 Hz.
        phase += (45.0 + 80.0 * std::exp(-t / 0.03)) / rate;
        const double v = 0.9 * crack.hp * std::exp(-t / 0.005) + 1.0 * lp.lp * std::exp(-t / 0.13) +
                         0.5 * std::sin(kTwoPi * phase) * std::exp(-t / 0.07) + 2.2 * tail.lp * std::exp(-t / 0.3);
        b[i] = float(v * std::min(1.0, t / 0.001));
    }
    // Saturation has to come before finish, which then fades the ends and restores the peak that
    // tanh has lowered.
    master(b, 1.4);
    finish(b, rate, 0.1);
    return b;
}

Buffer shellExplosion(int rate) {
    Buffer b = make(1.8, rate);
    Rng rng(105);
    blast(b, rate, rng, 0, 1.0, 1.0);
    // The clicks continue the random sequence where the blast left it, so changing the blast's
    // length or the order of these calls changes the clicks too.
    crackles(b, rate, rng, 0.03, 0.9, 70, 0.45);
    master(b, 1.4);
    finish(b, rate, 0.3);
    return b;
}

Buffer tankExplosion(int rate) {
    Buffer b = make(3.2, rate);
    Rng rng(106);
    blast(b, rate, rng, 0, 1.6, 1.0);
    // A second, smaller blast starts 0.19 s later on top of the first, whose rumble is still
    // sounding.
    blast(b, rate, rng, frames(0.19, rate), 1.2, 0.6);
    crackles(b, rate, rng, 0.05, 1.8, 140, 0.4);
    // Metal debris landing: a few inharmonic rings.
    for (int k = 0; k < 18; ++k) {
        const double t0 = rng.range(0.35, 2.3);
        const double f = rng.range(500.0, 1700.0);
        const double amp = rng.range(0.05, 0.16) * std::exp(-(t0 - 0.35) / 1.4);
        const double decay = rng.range(0.03, 0.1);
        // Six decay times are enough for the ring to fall to about 0.25 percent, so its end isn't
        // heard as a cut. The latest one starts at 2.3 s and lasts 0.6 s at most, which fits the
        // 3.2 s clip.
        Buffer c(static_cast<size_t>(frames(decay * 6, rate)));
        for (size_t i = 0; i < c.size(); ++i) {
            const double t = at(i, rate);
            // The 0.5 ms ramp starts the ring from zero. The overtones at 2.41 and 3.87 times the
            // base aren't whole multiples, which is what makes it sound like metal.
            c[i] = float(amp * std::exp(-t / decay) * std::min(1.0, t / 0.0005) *
                         (std::sin(kTwoPi * f * t) + 0.6 * std::sin(kTwoPi * f * 2.41 * t) +
                          0.4 * std::sin(kTwoPi * f * 3.87 * t)));
        }
        mixInto(b, c, frames(t0, rate));
    }
    master(b, 1.4);
    finish(b, rate, 0.5);
    return b;
}

Buffer buttonClick(int rate) {
    Buffer b = make(0.07, rate);
    Rng rng(107);
    Svf hp;
    hp.set(4000.0, 0.7, rate);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = at(i, rate);
        hp.tick(rng.noise());
        // Two short tones and a burst of high-passed noise, each with its own decay: the noise is
        // gone first and the low tone lasts longest.
        b[i] = float(0.6 * std::sin(kTwoPi * 1900.0 * t) * std::exp(-t / 0.008) +
                     0.4 * std::sin(kTwoPi * 620.0 * t) * std::exp(-t / 0.014) + 0.35 * hp.hp * std::exp(-t / 0.0015));
    }
    finish(b, rate, 0.01);
    return b;
}

Buffer coin(int rate) {
    Buffer b = make(0.75, rate);
    Osc a, c;
    Svf lp;
    lp.set(5500.0, 0.7, rate);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = at(i, rate);
        const bool second = t >= 0.075;
        const double f = second ? midiHz(88) : midiHz(83); // B5 then E6
        const double env =
            second ? std::exp(-(t - 0.075) / 0.18) * std::min(1.0, (t - 0.075) / 0.002) : std::min(1.0, t / 0.002);
        // The oscillators and the filter run on through the change of note, so the wave has no
        // break in phase. The envelope is applied after the filter.
        lp.tick(0.55 * a.pulse(f, rate, 0.5) + 0.45 * c.sine(f, rate));
        b[i] = float(lp.lp * env);
    }
    finish(b, rate, 0.05);
    return b;
}

Buffer helicopter(int rate) {
    const double seconds = 2.0;
    const int n = frames(seconds, rate);
    Rng rng(108);
    const double blade = loopHz(13.5, seconds);
    // The blade rate is already a whole 27 cycles in 2 seconds, so there are 27 slaps.
    const int slaps = int(std::lround(blade * seconds));
    Buffer slap(static_cast<size_t>(n));
    for (int k = 0; k < slaps; ++k) {
        const double amp = 0.85 + 0.15 * rng.uniform();
        Svf bp;
        bp.set(420.0, 1.2, rate);
        Buffer p(static_cast<size_t>(frames(0.09, rate)));
        for (size_t i = 0; i < p.size(); ++i) {
            const double t = at(i, rate);
            bp.tick(rng.noise());
            const double env = std::min(1.0, t / 0.004) * std::exp(-t / 0.028);
            p[i] = float(amp * env * (1.4 * bp.bp + 0.8 * std::sin(kTwoPi * 75.0 * t)));
        }
        // The last slap starts near 1.963 s and lasts 0.09 s, so its end wraps to the start of the
        // loop.
        mixInto(slap, p, frames((k + 0.5) / blade, rate), 1.0f, true);
    }
    Buffer wash = loopNoise(rng, n, 260.0, 0.7, rate);
    const double tail = loopHz(62.0, seconds);
    const double whine = loopHz(1750.0, seconds);
    Osc tailOsc;
    Buffer tailRotor(static_cast<size_t>(n));
    // A pulse that is high for a fifth of its cycle averages about -0.6. This offset passes the
    // low-pass and is taken out later by prepareLoop.
    for (size_t i = 0; i < tailRotor.size(); ++i) tailRotor[i] = float(tailOsc.pulse(tail, rate, 0.2));
    Svf tailLp;
    tailLp.set(520.0, 0.9, rate);
    filterLoop(tailRotor, [&](double x) {
        tailLp.tick(x);
        return tailLp.lp;
    });
    Buffer out(static_cast<size_t>(n));
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = at(i, rate);
        // The wash swells between 0.2 and 1 and is loudest in the middle of each blade cycle,
        // exactly where the slaps were placed.
        const double pulse = 0.6 - 0.4 * std::cos(kTwoPi * blade * t);
        out[i] = float(slap[i] + 1.6 * wash[i] * pulse + 0.18 * tailRotor[i] + 0.04 * std::sin(kTwoPi * whine * t) +
                       0.015 * std::sin(kTwoPi * 2.0 * whine * t));
    }
    master(out, 1.2);
    // As with the engine, the loop is turned to a quiet crossing after saturation, and the level
    // is set last.
    prepareLoop(out, rate, true);
    normalize(out);
    return out;
}

Buffer plane(int rate) {
    const double seconds = 4.5, closest = 2.1, speed = 130.0, distance = 55.0, sound = 343.0;
    Buffer b = make(seconds, rate);
    Rng rng(109);
    Svf roar, band, rumble;
    rumble.set(140.0, 0.7, rate);
    Osc whine1, whine2;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = at(i, rate);
        // The plane flies a straight line and x is its distance from the closest point: -273 m at
        // the start, 0 at 2.1 s and 312 m at the end.
        const double x = speed * (t - closest);
        const double r = std::sqrt(x * x + distance * distance);
        const double radial = speed * x / r; // < 0 while approaching
        // The pitch factor is about 1.59 at the start, 1 at the closest point and 0.73 at the end.
        // The radial speed stays below the speed of sound, so the divisor is positive.
        const double doppler = sound / (sound + radial);
        const double near = distance / r; // 1 at the closest point
        const double n = rng.noise();
        // The roar opens with the square of the nearness, from about 950 Hz at the start to 7200
        // Hz overhead, so a distant plane sounds dull.
        roar.set(700.0 + 6500.0 * near * near, 0.6, rate);
        roar.tick(n);
        band.set(850.0 * doppler, 0.9, rate);
        band.tick(n);
        rumble.tick(n);
        // The oscillators sum their phase, so the whine glides with the pitch factor without
        // clicks.
        const double w = 0.5 * whine1.sine(2300.0 * doppler, rate) + 0.25 * whine2.sine(3450.0 * doppler, rate);
        const double v =
            near * (0.9 * roar.lp + 1.1 * band.bp + 2.0 * rumble.lp * near) + 0.3 * std::pow(near, 2.0) * w;
        b[i] = float(v);
    }
    // The plane can still be heard at both ends of the clip, so it needs much longer fades than
    // the half millisecond that finish uses at the start.
    fadeEdges(b, rate, 0.4, 0.4);
    normalize(b);
    return b;
}

Buffer rocketCountdown(int rate) {
    const double launch = 11.0, seconds = 14.8;
    Buffer b = make(seconds, rate);
    Rng rng(110);
    // Eleven beeps, one a second; the last three higher.
    for (int k = 0; k <= 10; ++k) {
        // The beeps start at 0 to 10 s, and the launch at 11 s falls where the next one would have
        // been. Those at 8, 9 and 10 s get the higher pitch.
        const double f = k >= 8 ? 1175.0 : 880.0;
        Osc s, p;
        Svf lp;
        lp.set(3000.0, 0.7, rate);
        Buffer beep(static_cast<size_t>(frames(0.2, rate)));
        for (size_t i = 0; i < beep.size(); ++i) {
            const double t = at(i, rate);
            lp.tick(p.pulse(f, rate, 0.5));
            // The beep holds until 0.14 s and is silent from 0.16 s, before its buffer ends, so it
            // stops without a click.
            const double env = std::min(1.0, t / 0.004) * std::clamp((0.16 - t) / 0.02, 0.0, 1.0);
            beep[i] = float(env * (0.7 * s.sine(f, rate) + 0.3 * lp.lp));
        }
        mixInto(b, beep, frames(double(k), rate), 0.8f);
    }
    // A low drone that swells towards the launch.
    Osc drone1, drone2;
    // The drone lasts half a second past the launch and fades out in that time, which overlaps it
    // with the ignition.
    for (size_t i = 0; i < size_t(frames(launch + 0.5, rate)); ++i) {
        const double t = at(i, rate);
        const double env =
            std::min(1.0, t / 0.5) * (0.3 + 0.7 * t / launch) * std::clamp((launch + 0.5 - t) / 0.5, 0.0, 1.0);
        // The saw lies 0.2 Hz above the octave of the sine, so the two drift against each other
        // once in five seconds and the drone doesn't stand still.
        b[i] += float(0.07 * env * (drone1.sine(55.0, rate) + 0.5 * drone2.saw(110.2, rate) * 0.3));
    }
    // Ignition and the roar of the launch, fading as the rocket climbs away.
    Svf roar, rumble, crackle;
    rumble.set(90.0, 0.8, rate);
    crackle.set(2200.0, 1.5, rate);
    for (size_t i = size_t(frames(launch, rate)); i < b.size(); ++i) {
        const double t = at(i, rate) - launch;
        const double n = rng.noise();
        const double open = std::min(1.0, t / 0.6);
        // Stays 0 for the first 1.2 s after ignition, then reaches 1 at the end of the clip, 2.6 s
        // later.
        const double leave = std::clamp((t - 1.2) / (seconds - launch - 1.2), 0.0, 1.0);
        // The roar opens from 300 to 2700 Hz within 0.6 s, then closes to 900 Hz as leave reaches
        // 1.
        roar.set(300.0 + 2400.0 * open * (1.0 - 0.75 * leave), 0.7, rate);
        roar.tick(n);
        rumble.tick(n);
        // About 1.2 percent of the samples carry a loud single spike and the others are zero. The
        // band-pass turns each spike into a short crackle.
        const double pop = rng.uniform() < 0.012 ? rng.noise() * 8.0 : 0.0;
        crackle.tick(pop);
        const double env = std::min(1.0, t / 0.25) * std::pow(1.0 - leave, 1.5);
        b[i] += float(env * (0.9 * roar.lp + 2.2 * rumble.lp + 0.35 * crackle.bp + 0.4 * std::sin(kTwoPi * 41.0 * t)));
    }
    finish(b, rate, 0.1);
    return b;
}

Buffer canNotAfford(int rate) {
    Buffer b = make(0.5, rate);
    Osc a, c;
    Svf lp;
    lp.set(1400.0, 0.8, rate);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = at(i, rate);
        const bool second = t >= 0.18;
        // Time restarts with the second note, so one envelope serves both. The first note ends at
        // 0.14 s, which leaves a gap of 0.04 s, and the second ends at 0.44 s.
        const double t0 = second ? t - 0.18 : t;
        const double len = second ? 0.26 : 0.14;
        const double f = second ? 147.0 : 196.0;
        const double env = std::min(1.0, t0 / 0.005) * std::clamp((len - t0) / 0.03, 0.0, 1.0);
        // The second pulse is 1.2 percent sharp and has another width, which makes the pair beat
        // and sound sour.
        lp.tick(0.5 * a.pulse(f, rate, 0.5) + 0.5 * c.pulse(f * 1.012, rate, 0.4));
        b[i] = float(env * lp.lp);
    }
    finish(b, rate, 0.02);
    return b;
}

Buffer unlockSuccess(int rate) {
    Instruments in{rate, 111};
    Buffer b = make(1.6, rate);
    const double notes[4] = {84, 88, 91, 96}; // C6 E6 G6 C7
    // The four notes start 0.07 s apart, the last at 0.21 s, and the chord follows at 0.3 s while
    // they may still ring. Everything is added to the same buffer.
    for (int k = 0; k < 4; ++k) mixInto(b, in.bell(notes[k], 0.1), frames(0.07 * k, rate), 0.45f);
    for (double n : {84.0, 88.0, 91.0}) mixInto(b, in.bell(n, 0.5), frames(0.3, rate), 0.3f);
    // A shimmer of high partials.
    Rng rng(112);
    for (int k = 0; k < 14; ++k) {
        const double t0 = 0.25 + rng.uniform() * 0.6;
        const double f = rng.range(3000.0, 6000.0);
        Buffer s(static_cast<size_t>(frames(0.25, rate)));
        for (size_t i = 0; i < s.size(); ++i) {
            const double t = at(i, rate);
            s[i] = float(0.06 * std::sin(kTwoPi * f * t) * std::exp(-t / 0.06) * std::min(1.0, t / 0.002));
        }
        mixInto(b, s, frames(t0, rate));
    }
    // The reverb is taken from the finished mix, shimmer included, and kept in its own buffer so
    // the dry sound stays intact. It isn't circular, because this clip plays once, and its tail
    // ends with the clip.
    const Buffer wet = reverb(b, rate, 0.5, 0.3, false);
    for (size_t i = 0; i < b.size(); ++i) b[i] += 0.25f * wet[i];
    finish(b, rate, 0.2);
    return b;
}

} // namespace gen
