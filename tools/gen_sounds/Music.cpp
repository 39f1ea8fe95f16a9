// Music loops and jingles, written as notes on a Song (MIDI note numbers, times in beats).
#include "tools/gen_sounds/Instruments.h"
#include "tools/gen_sounds/Song.h"
#include "tools/gen_sounds/Sounds.h"

namespace gen {
namespace {

struct Note {
    double beat;
    double note;
    double length; // beats
};

struct Chord {
    double root;     // bass note
    double tones[3]; // voicing around octave 4
};

} // namespace

Buffer menuMusic(int rate) {
    // C major at 100 bpm, eight bars (19.2 s): pad, electric-piano arpeggios, bass, soft drums and
    // a flute-like melody. C | G | Am | F | C | G | F | G, which leads back to the first C.
    Song song(rate, 100.0, 4, 8, true);
    Instruments in{rate, 201};
    const double bt = song.beatSeconds();
    const int drums = song.bus(0.45f, 0.08f), bass = song.bus(0.3f, 0.05f), pad = song.bus(0.18f, 0.5f),
              keys = song.bus(0.2f, 0.4f), lead = song.bus(0.5f, 0.35f);
    const Chord chords[8] = {{36, {60, 64, 67}}, {43, {59, 62, 67}}, {45, {60, 64, 69}}, {41, {60, 65, 69}},
                             {36, {60, 64, 67}}, {43, {59, 62, 67}}, {41, {60, 65, 69}}, {43, {59, 62, 65}}};
    for (int bar = 0; bar < 8; ++bar) {
        const Chord& c = chords[bar];
        const double b0 = bar * 4.0;
        for (double t : c.tones) song.add(pad, b0, in.pad(t, 3.9 * bt));
        const double arp[8] = {c.tones[0],      c.tones[2], c.tones[1], c.tones[2],
                               c.tones[0] + 12, c.tones[2], c.tones[1], c.tones[2]};
        for (int k = 0; k < 8; ++k) song.add(keys, b0 + 0.5 * k, in.epiano(arp[k], 0.45 * bt), k % 2 ? 0.75f : 1.0f);
        const double r = c.root;
        song.add(bass, b0 + 0.0, in.bass(r, 1.4 * bt, 0.6));
        song.add(bass, b0 + 1.5, in.bass(r, 0.4 * bt, 0.6), 0.8f);
        song.add(bass, b0 + 2.0, in.bass(r + 7, 0.9 * bt, 0.6));
        song.add(bass, b0 + 3.0, in.bass(r + 12, 0.4 * bt, 0.6), 0.8f);
        song.add(bass, b0 + 3.5, in.bass(r + 7, 0.4 * bt, 0.6), 0.8f);
        song.add(drums, b0 + 0.0, in.kick(0.6));
        song.add(drums, b0 + 2.0, in.kick(0.6), 0.8f);
        song.add(drums, b0 + 2.5, in.kick(0.5), 0.5f);
        song.add(drums, b0 + 1.0, in.snare(0.8, 0.8), 0.45f);
        song.add(drums, b0 + 3.0, in.snare(0.8, 0.8), 0.45f);
        for (int k = 0; k < 8; ++k) song.add(drums, b0 + 0.5 * k, in.hat(bar == 7 && k == 7, 1.0), k % 2 ? 0.3f : 0.2f);
    }
    const Note melody[] = {
        {0, 76, 1},    {1, 74, 0.5},    {1.5, 72, 0.5}, {2, 74, 1},      {3, 76, 1}, // C
        {4, 74, 1.5},  {5.5, 71, 0.5},  {6, 67, 2},                                  // G
        {8, 72, 1},    {9, 76, 1},      {10, 81, 1},    {11, 79, 1},                 // Am
        {12, 77, 1.5}, {13.5, 76, 0.5}, {14, 72, 2},                                 // F
        {16, 76, 1},   {17, 79, 1},     {18, 84, 1.5},  {19.5, 83, 0.5},             // C
        {20, 81, 1},   {21, 79, 1},     {22, 74, 2},                                 // G
        {24, 72, 1},   {25, 74, 1},     {26, 77, 1},    {27, 81, 1},                 // F
        {28, 79, 2},   {30, 74, 1},     {31, 71, 1},                                 // G
    };
    for (const Note& n : melody) song.add(lead, n.beat, in.lead(n.note, n.length * bt * 0.92, 0.7));
    return song.render(0.7, 0.45, 0.3f);
}

Buffer missionMusic1(int rate) {
    // Tense: D minor at 120 bpm, eight bars (16 s). Taiko-like toms, a pulsing bass ostinato,
    // string stabs and a low horn line. Dm | Dm | Bb | A | Dm | Dm | Gm | A.
    Song song(rate, 120.0, 4, 8, true);
    Instruments in{rate, 202};
    const double bt = song.beatSeconds();
    const int drums = song.bus(0.6f, 0.12f), bass = song.bus(0.55f, 0.03f), stabs = song.bus(0.45f, 0.3f),
              horn = song.bus(0.3f, 0.4f);
    const Chord chords[8] = {{38, {62, 65, 69}}, {38, {62, 65, 69}}, {34, {62, 65, 70}}, {33, {61, 64, 69}},
                             {38, {62, 65, 69}}, {38, {62, 65, 69}}, {31, {62, 67, 70}}, {33, {61, 64, 69}}};
    const double ostinato[8] = {0, 0, 12, 0, 7, 0, 12, 7};
    for (int bar = 0; bar < 8; ++bar) {
        const Chord& c = chords[bar];
        const double b0 = bar * 4.0;
        for (int k = 0; k < 8; ++k)
            song.add(bass, b0 + 0.5 * k, in.bass(c.root + ostinato[k], 0.22 * bt, 0.9), k == 0 ? 1.0f : 0.75f);
        for (double beat : {1.5, 3.5})
            for (double t : c.tones) song.add(stabs, b0 + beat, in.strings(t, 0.28 * bt), 0.8f);
        song.add(drums, b0 + 0.0, in.tom(70.0));
        song.add(drums, b0 + 0.0, in.kick(1.0), 0.8f);
        song.add(drums, b0 + 0.75, in.tom(70.0), 0.6f);
        song.add(drums, b0 + 1.5, in.tom(98.0), 0.7f);
        song.add(drums, b0 + 2.0, in.kick(1.0), 0.8f);
        song.add(drums, b0 + 2.5, in.tom(60.0), 0.7f);
        song.add(drums, b0 + 3.0, in.snare(1.0, 1.2), 0.7f);
        song.add(drums, b0 + 3.75, in.snare(0.6, 0.6), 0.25f);
        for (int k = 0; k < 16; ++k) song.add(drums, b0 + 0.25 * k, in.hat(false, 0.8), k % 4 == 0 ? 0.22f : 0.12f);
        if (bar == 7)
            for (int k = 0; k < 8; ++k)
                song.add(drums, b0 + 2.0 + 0.25 * k, in.tom(120.0 - 7.0 * k), 0.35f + 0.05f * k);
    }
    const Note line[] = {{0, 57, 4},  {4, 55, 2},  {6, 53, 2},  {8, 53, 4},  {12, 52, 4}, {16, 57, 4},
                         {20, 58, 2}, {22, 57, 2}, {24, 55, 2}, {26, 58, 2}, {28, 57, 2}, {30, 61, 2}};
    for (const Note& n : line) song.add(horn, n.beat, in.brass(n.note, n.length * bt * 0.95, 0.5));
    return song.render(0.55, 0.5, 0.22f);
}

Buffer missionMusic2(int rate) {
    // March: B-flat major at 116 bpm, eight bars (about 16.6 s). Snare march pattern, bass drum
    // on every beat, tuba oom-pah, brass chords on the off-beats and a heroic brass tune.
    // Bb | F | Gm | Eb | Bb | F | Eb F | Bb.
    Song song(rate, 116.0, 4, 8, true);
    Instruments in{rate, 203};
    const double bt = song.beatSeconds();
    const int drums = song.bus(0.55f, 0.1f), tuba = song.bus(0.32f, 0.05f), chords = song.bus(0.3f, 0.35f),
              tune = song.bus(0.45f, 0.35f);
    struct Bar {
        Chord first, second; // second half of the bar
    };
    const Chord bb{34, {58, 62, 65}}, f{29, {57, 60, 65}}, gm{31, {58, 62, 67}}, eb{27, {58, 63, 67}};
    const Bar bars[8] = {{bb, bb}, {f, f}, {gm, gm}, {eb, eb}, {bb, bb}, {f, f}, {eb, f}, {bb, bb}};
    for (int bar = 0; bar < 8; ++bar) {
        const double b0 = bar * 4.0;
        for (int half = 0; half < 2; ++half) {
            const Chord& c = half ? bars[bar].second : bars[bar].first;
            const double h0 = b0 + 2.0 * half;
            song.add(tuba, h0, in.bass(c.root + 12, 0.7 * bt, 0.35));
            song.add(tuba, h0 + 1.0, in.bass(c.root + 19, 0.5 * bt, 0.35), 0.75f);
            for (double t : c.tones) {
                song.add(chords, h0 + 0.5, in.brass(t - 12, 0.3 * bt, 0.4), 0.6f);
                song.add(chords, h0 + 1.5, in.brass(t - 12, 0.3 * bt, 0.4), 0.6f);
            }
        }
        for (int k = 0; k < 4; ++k) song.add(drums, b0 + k, in.kick(0.5), k % 2 ? 0.5f : 0.75f);
        const double hits[][2] = {{0, 1.0},   {0.75, 0.5}, {1, 0.7}, {2, 0.9},
                                  {2.5, 0.4}, {2.75, 0.5}, {3, 0.8}, {3.5, 0.5}};
        for (const auto& h : hits) song.add(drums, b0 + h[0], in.snare(0.7, 0.7), float(0.42 * h[1]));
        if (bar % 4 == 3) // a roll into the next phrase
            for (int k = 0; k < 8; ++k) song.add(drums, b0 + 3.0 + 0.125 * k, in.snare(0.4, 0.5), 0.12f + 0.03f * k);
        if (bar % 4 == 0) song.add(drums, b0, in.crash(), 0.35f);
    }
    const Note melody[] = {
        {0, 65, 0.75},  {0.75, 65, 0.25},  {1, 70, 1},  {2, 74, 1},  {3, 77, 1},  // Bb
        {4, 75, 1.5},   {5.5, 74, 0.5},    {6, 72, 2},                            // F
        {8, 74, 0.75},  {8.75, 74, 0.25},  {9, 79, 1},  {10, 77, 1}, {11, 74, 1}, // Gm
        {12, 75, 1.5},  {13.5, 74, 0.5},   {14, 70, 2},                           // Eb
        {16, 65, 0.75}, {16.75, 65, 0.25}, {17, 70, 1}, {18, 74, 1}, {19, 77, 1}, // Bb
        {20, 79, 1.5},  {21.5, 77, 0.5},   {22, 72, 2},                           // F
        {24, 75, 1},    {25, 79, 1},       {26, 77, 1}, {27, 69, 1},              // Eb F
        {28, 70, 3},                                                              // Bb
    };
    for (const Note& n : melody) song.add(tune, n.beat, in.brass(n.note, n.length * bt * 0.9, 1.0));
    return song.render(0.6, 0.4, 0.25f);
}

Buffer missionMusic3(int rate) {
    // Driving: E minor at 138 bpm, eight bars (about 13.9 s). Rock drums, eighth-note bass,
    // galloping power chords and a synth riff. E | E | C | D | E | E | C D | B.
    Song song(rate, 138.0, 4, 8, true);
    Instruments in{rate, 204};
    const double bt = song.beatSeconds();
    const int drums = song.bus(0.5f, 0.08f), bass = song.bus(0.3f, 0.02f), guitar = song.bus(0.4f, 0.15f),
              synth = song.bus(0.6f, 0.3f);
    const double roots[8][2] = {{40, 40}, {40, 40}, {36, 36}, {38, 38}, {40, 40}, {40, 40}, {36, 38}, {35, 35}};
    const double gallop[] = {0, 0.5, 0.75, 1.5, 2, 2.5, 2.75, 3.5};
    for (int bar = 0; bar < 8; ++bar) {
        const double b0 = bar * 4.0;
        for (int k = 0; k < 8; ++k) {
            const double root = roots[bar][k < 4 ? 0 : 1];
            song.add(bass, b0 + 0.5 * k, in.bass(root - 12, 0.4 * bt, 1.0), k % 2 ? 0.8f : 1.0f);
        }
        for (double g : gallop) {
            const double root = roots[bar][g < 2 ? 0 : 1];
            song.add(guitar, b0 + g, in.power(root + 12, 0.22 * bt), g == 0 || g == 2 ? 1.0f : 0.75f);
        }
        for (double k : {0.0, 1.5, 2.0, 3.5}) song.add(drums, b0 + k, in.kick(1.0), k == 0 ? 1.0f : 0.8f);
        song.add(drums, b0 + 1.0, in.snare(1.0, 1.0), 0.7f);
        song.add(drums, b0 + 3.0, in.snare(1.0, 1.0), 0.7f);
        for (int k = 0; k < 8; ++k)
            song.add(drums, b0 + 0.5 * k, in.hat(k == 7 && bar % 2 == 1, 0.9), k % 2 ? 0.22f : 0.3f);
        if (bar == 0 || bar == 4) song.add(drums, b0, in.crash(), 0.4f);
        if (bar == 7)
            for (int k = 0; k < 8; ++k) song.add(drums, b0 + 2.0 + 0.25 * k, in.snare(0.8, 0.6), 0.3f + 0.04f * k);
    }
    const Note riff[] = {
        {0, 76, 0.5},    {0.5, 79, 0.5},  {1, 81, 0.5},    {1.5, 83, 1},  {2.5, 81, 0.5},  {3, 79, 0.5},
        {3.5, 76, 0.5},  {4, 74, 0.5},    {4.5, 76, 1.5},  {6, 79, 0.5},  {6.5, 81, 0.5},  {7, 83, 1},
        {8, 84, 1},      {9, 83, 0.5},    {9.5, 79, 0.5},  {10, 76, 1},   {11, 79, 1},     {12, 81, 1},
        {13, 83, 0.5},   {13.5, 81, 0.5}, {14, 78, 1},     {15, 74, 1},   {16, 76, 0.5},   {16.5, 79, 0.5},
        {17, 81, 0.5},   {17.5, 83, 1},   {18.5, 81, 0.5}, {19, 79, 0.5}, {19.5, 76, 0.5}, {20, 74, 0.5},
        {20.5, 76, 1.5}, {22, 79, 0.5},   {22.5, 81, 0.5}, {23, 83, 1},   {24, 84, 0.5},   {24.5, 83, 0.5},
        {25, 79, 1},     {26, 86, 0.5},   {26.5, 84, 0.5}, {27, 81, 1},   {28, 83, 2},     {30, 78, 1},
        {31, 75, 1},
    };
    for (const Note& n : riff) song.add(synth, n.beat, in.pluck(n.note, n.length * bt * 0.85));
    return song.render(0.45, 0.5, 0.18f);
}

Buffer victory(int rate) {
    // A brass fanfare over a snare roll: G4 C5 E5 triplet, G5, E5 G5, then a held C major chord
    // with timpani and cymbal. 150 bpm, about 3.6 s.
    Song song(rate, 150.0, 9, 1, false);
    Instruments in{rate, 205};
    const double bt = song.beatSeconds();
    const int brass = song.bus(0.4f, 0.35f), drums = song.bus(0.45f, 0.2f), low = song.bus(0.3f, 0.2f);
    const Note tune[] = {{0, 67, 0.3},  {1.0 / 3, 72, 0.3}, {2.0 / 3, 76, 0.3}, {1, 79, 0.9},
                         {2, 76, 0.45}, {2.5, 79, 0.45},    {3, 84, 3}};
    for (const Note& n : tune) song.add(brass, n.beat, in.brass(n.note, n.length * bt, 1.0));
    for (double t : {72.0, 76.0, 79.0}) song.add(brass, 3, in.brass(t - 12, 3 * bt, 0.7), 0.55f);
    song.add(low, 3, in.bass(36, 3 * bt, 0.5));
    song.add(low, 3, in.timpani(65.4, 2 * bt), 0.6f);
    song.add(low, 0, in.timpani(98.0, 0.1), 0.5f);
    for (int k = 0; k < 12; ++k) song.add(drums, 1.5 + 0.125 * k, in.snare(0.4, 0.5), 0.15f + 0.03f * k);
    song.add(drums, 3, in.crash(), 0.7f);
    song.add(drums, 3, in.kick(1.0), 0.8f);
    Buffer b = song.render(0.6, 0.4, 0.3f);
    fadeEdges(b, rate, 0.0005, 0.4);
    normalize(b);
    return b;
}

Buffer failure(int rate) {
    // "Wah wah wah waaah": a muted brass line falling a semitone at a time, the last note long and
    // wobbling, over low timpani. 110 bpm, about 3.8 s.
    Song song(rate, 110.0, 7, 1, false);
    Instruments in{rate, 206};
    const double bt = song.beatSeconds();
    const int brass = song.bus(0.45f, 0.3f), low = song.bus(0.4f, 0.2f);
    const Note line[] = {{0, 67, 0.85}, {1, 66, 0.85}, {2, 65, 0.85}, {3, 64, 2.6}};
    for (const Note& n : line) {
        Buffer note = in.brass(n.note, n.length * bt, 0.45);
        if (n.length > 2) { // a slow "wah" wobble on the last note
            for (size_t i = 0; i < note.size(); ++i) {
                const double t = double(i) / rate;
                note[i] = float(note[i] * (0.75 + 0.25 * std::cos(kTwoPi * 4.0 * std::max(0.0, t - 0.3))));
            }
        }
        song.add(brass, n.beat, note);
        song.add(brass, n.beat, in.brass(n.note - 12, n.length * bt, 0.3), 0.5f);
        song.add(low, n.beat, in.timpani(midiHz(n.note - 24), 0.1), 0.5f);
    }
    song.add(low, 3, in.bass(40, 2.6 * bt, 0.3));
    Buffer b = song.render(0.5, 0.5, 0.25f);
    fadeEdges(b, rate, 0.0005, 0.4);
    normalize(b);
    return b;
}

} // namespace gen
