/*
 * Mixes notes into one full-length buffer per bus, then render() sums the buses into a dry signal
 * and a reverb send, and sets the final level. A bus must exist before add() uses it, as the index
 * is not checked. Rendering leaves the buses unchanged, so notes can still be added afterwards.
 */
#include "tools/gen_sounds/Song.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace gen {

Song::Song(int rate, double bpm, int beatsPerBar, int bars, bool loop)
        : rate_(rate), bpm_(bpm), beatsPerBar_(beatsPerBar), bars_(bars), loop_(loop) {
    length_ = frames(beats() * beatSeconds(), rate);
}

int Song::bus(float gain, float reverbSend) {
    buses_.push_back({Buffer(size_t(length_)), gain, reverbSend});
    return int(buses_.size()) - 1;
}

void Song::add(int bus, double beat, const Buffer& note, float gain) {
    Buffer faded = note; // a note cut at the end of its buffer must not click
    fadeEdges(faded, rate_, 0.0, 0.01);
    mixInto(buses_[size_t(bus)].samples, faded, frames(beat * beatSeconds(), rate_), gain, loop_);
}

Buffer Song::render(double reverbSize, double reverbDamping, float reverbLevel) const {
    Buffer dry(static_cast<size_t>(length_)), send(static_cast<size_t>(length_));
    for (const Bus& b : buses_)
        for (size_t i = 0; i < dry.size(); ++i) {
            dry[i] += b.gain * b.samples[i];
            // The send is taken after the bus gain, so turning a bus down lowers its reverb
            // equally.
            send[i] += b.gain * b.send * b.samples[i];
        }
    if (std::getenv("GEN_SOUNDS_VERBOSE")) { // each bus's share of the mix, for balancing
        for (size_t k = 0; k < buses_.size(); ++k) {
            double sum = 0.0;
            for (float x : buses_[k].samples) sum += double(x) * x;
            std::printf("  bus %zu rms %.3f\n", k, buses_[k].gain * std::sqrt(sum / double(length_)));
        }
    }
    const Buffer wet = reverb(send, rate_, reverbSize, reverbDamping, loop_);
    Buffer mix(static_cast<size_t>(length_));
    for (size_t i = 0; i < mix.size(); ++i) mix[i] = dry[i] + reverbLevel * wet[i];
    // Levelled first so that saturation bites equally whatever the bus gains add up to, and again
    // at the end because the steps between can move the peak.
    normalize(mix, 0.0);
    saturate(mix, 1.3);
    if (loop_) prepareLoop(mix, rate_, false);
    normalize(mix, -1.0);
    return mix;
}

} // namespace gen
