#pragma once
// A tiny sequencer: a loop of bars at a tempo, with buses that notes are mixed into by beat.
// Notes past the end of the loop wrap round to its start, and the reverb runs circularly, so
// the rendered loop joins itself without a seam.
#include <functional>
#include <string>
#include <vector>

#include "tools/gen_sounds/Dsp.h"

namespace gen {

class Song {
public:
    Song(int rate, double bpm, int beatsPerBar, int bars, bool loop);

    int rate() const { return rate_; }
    double beatSeconds() const { return 60.0 / bpm_; }
    int beats() const { return beatsPerBar_ * bars_; }
    int lengthFrames() const { return length_; }

    // A bus: its gain and how much of it feeds the reverb.
    int bus(float gain, float reverbSend);
    // Mixes a rendered note starting at `beat` (from 0, fractions allowed) into a bus.
    void add(int bus, double beat, const Buffer& note, float gain = 1.0f);

    // The whole mix: every bus, the reverb, gentle saturation, normalised to -1 dBFS.
    Buffer render(double reverbSize = 0.6, double reverbDamping = 0.4, float reverbLevel = 0.25) const;

private:
    struct Bus {
        Buffer samples;
        float gain;
        float send;
    };
    int rate_;
    double bpm_;
    int beatsPerBar_;
    int bars_;
    bool loop_;
    int length_;
    std::vector<Bus> buses_;
};

} // namespace gen
