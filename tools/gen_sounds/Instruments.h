#pragma once
// Synthesised instruments for the music and jingles: each call renders one note (or one drum
// hit) into a new buffer, tail included, at the given rate.
#include "tools/gen_sounds/Dsp.h"

namespace gen {

class Instruments {
public:
    Instruments(int rate, uint64_t seed) : rate(rate), seed(seed) {}
    int rate;
    uint64_t seed;

    // Drums.
    Buffer kick(double punch = 1.0) const;
    Buffer snare(double tone = 1.0, double length = 1.0) const;
    Buffer hat(bool open, double length = 1.0) const;
    Buffer tom(double hz) const;
    Buffer crash() const;
    Buffer timpani(double hz, double seconds) const;

    // Pitched (note = MIDI number, seconds = held length; the release rings on after it).
    Buffer bass(double note, double seconds, double brightness = 1.0) const;
    Buffer pad(double note, double seconds) const;
    Buffer epiano(double note, double seconds) const;
    Buffer lead(double note, double seconds, double vibrato = 1.0) const;
    Buffer brass(double note, double seconds, double brightness = 1.0) const;
    Buffer pluck(double note, double seconds) const;
    Buffer strings(double note, double seconds) const; // short bowed stab
    Buffer power(double note, double seconds) const;   // distorted power chord (root, fifth, octave)
    Buffer bell(double note, double seconds) const;

    // A different noise stream for every call with the same instrument set.
    uint64_t nextSeed() const { return seed + (++calls_) * 7919ull; }

private:
    mutable uint64_t calls_ = 0;
};

} // namespace gen
