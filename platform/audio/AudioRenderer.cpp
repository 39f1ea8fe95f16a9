/*
 * Applies queued commands to the voices of each source, then adds those voices into a stereo
 * block. A voice in use is Own, OneShot or Tail; stopping one that has started makes it a Tail,
 * which render() ramps to zero and frees. render() visits only the slots in active_, and within a
 * source only the bits set in used, so starting a voice must set both. Clips no longer needed
 * leave through the released_ ring, and the play id of an own clip that ran out goes to ended_.
 */
#include "platform/audio/AudioRenderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace tb {
namespace {

// Hands a clip back to the main thread instead of freeing it here; frees it only when the ring
// is full (the main thread has not drained it for a long time).
void releaseClip(SpscRing<AudioClipPtr>& ring, AudioClipPtr& clip) {
    if (!clip) return;
    if (!ring.push(std::move(clip))) clip.reset();
}

} // namespace

AudioRenderer::AudioRenderer(const AudioMixer& mixer, int maxSources)
        : mixer_(mixer), commands_(8192), released_(8192),
          ended_(std::make_unique<std::atomic<uint32_t>[]>(size_t(std::max(maxSources, 1)))),
          sources_(size_t(std::max(maxSources, 1))) {
    // nextPlayId() increments before returning, so the first play is 1 and 0 means nothing has
    // ended yet.
    for (size_t i = 0; i < sources_.size(); ++i) ended_[i].store(0, std::memory_order_relaxed);
    // list() holds each slot at most once, so this capacity is enough and push_back does not
    // allocate while mixing.
    active_.reserve(sources_.size());
}

void AudioRenderer::applyCommands() {
    AudioCommand c;
    while (commands_.pop(c)) {
        apply(c);
        releaseClip(released_, c.clip); // a clip the command did not hand to a voice
    }
}

void AudioRenderer::apply(AudioCommand& c) {
    if (c.slot < 0 || c.slot >= int(sources_.size())) return;
    Source& s = sources_[size_t(c.slot)];
    switch (c.type) {
    case AudioCommandType::Reset:
        fadeOut(s);
        s.volume = c.value;
        s.pitch = c.pitch;
        s.loop = c.loop;
        s.group = c.group;
        break;
    case AudioCommandType::Play:
    case AudioCommandType::OneShot: {
        // Voices need at least one frame: the mixing reads frame len - 1 and takes fmod by the
        // length.
        if (!c.clip || c.clip->frames() == 0) break;
        const bool own = c.type == AudioCommandType::Play;
        // Keeps at most one Own voice per source, which allocateVoice() relies on when it looks
        // for a victim.
        if (own) fadeOutOwn(s);
        Voice* v = allocateVoice(s);
        v->clip = std::move(c.clip);
        v->role = own ? Role::Own : Role::OneShot;
        v->started = false;
        v->playId = c.playId;
        v->pos = 0.0;
        // Clip frames per output frame at pitch 1: a 24000 Hz clip in a 48000 Hz mix advances 0.5.
        v->rate = double(v->clip->sampleRate()) / kSampleRate;
        v->scale = own ? 1.0f : std::max(c.value, 0.0f);
        v->delay = own ? std::max<int64_t>(c.delayFrames, 0) : 0;
        v->gainLeft = v->stepLeft = 0;
        list(c.slot);
        break;
    }
    case AudioCommandType::Stop:
    case AudioCommandType::Release: fadeOut(s); break;
    case AudioCommandType::StopOwn: fadeOutOwn(s); break;
    case AudioCommandType::SetVolume: s.volume = c.value; break;
    case AudioCommandType::SetPitch: s.pitch = c.value; break;
    case AudioCommandType::SetLoop: s.loop = c.loop; break;
    case AudioCommandType::SetGroup: s.group = c.group; break;
    }
}

AudioRenderer::Voice* AudioRenderer::allocateVoice(Source& s) {
    for (int i = 0; i < kVoicesPerSource; ++i)
        if (s.voices[i].role == Role::Free) {
            s.used = uint16_t(s.used | (1u << i));
            return &s.voices[i];
        }
    // All busy: take a fading tail, else the one-shot that has played longest.
    Voice* victim = nullptr;
    for (Voice& v : s.voices)
        if (v.role == Role::Tail) victim = &v;
    // Compares the share of the clip played, not the time: frame 900 of 1000 is taken before frame
    // 5000 of 10000.
    if (!victim)
        for (Voice& v : s.voices)
            if (v.role == Role::OneShot && (!victim || v.pos / v.clip->frames() > victim->pos / victim->clip->frames()))
                victim = &v;
    freeVoice(s, *victim);
    // freeVoice() has just cleared this bit; without it render() would skip the new voice.
    s.used = uint16_t(s.used | (1u << (victim - s.voices)));
    return victim;
}

void AudioRenderer::fadeOut(Source& s) {
    for (Voice& v : s.voices) {
        if (v.role == Role::Free || v.role == Role::Tail) continue;
        // A Tail no longer loops and does not report its play id, since render() does both only
        // for Own.
        if (v.started) v.role = Role::Tail;
        else freeVoice(s, v); // never sounded: nothing to fade
    }
}

void AudioRenderer::fadeOutOwn(Source& s) {
    for (Voice& v : s.voices)
        if (v.role == Role::Own) {
            if (v.started) v.role = Role::Tail;
            else freeVoice(s, v);
        }
}

void AudioRenderer::freeVoice(Source& s, Voice& v) {
    s.used = uint16_t(s.used & ~(1u << (&v - s.voices)));
    releaseClip(released_, v.clip);
    v.role = Role::Free;
    v.started = false;
}

void AudioRenderer::list(int slot) {
    Source& s = sources_[size_t(slot)];
    if (s.listed) return;
    s.listed = true;
    active_.push_back(slot);
}

void AudioRenderer::retarget(Voice& v, float gain, double step) {
    // Compared with the target rather than the current gain, so a ramp under way is not restarted
    // by each block. A new target ramps from wherever the gain is now, without a jump.
    if (gain != v.gainTarget) {
        v.gainTarget = gain;
        v.gainLeft = kRampFrames;
        v.gainStep = (gain - v.gain) / kRampFrames;
    }
    if (step != v.stepTarget) {
        v.stepTarget = step;
        v.stepLeft = kRampFrames;
        v.stepInc = (step - v.step) / kRampFrames;
    }
}

void AudioRenderer::render(float* out, int frames) {
    // Comes before the frame check, so commands take effect even when no frames are asked for.
    applyCommands();
    if (frames <= 0) return;
    float groupGain[AudioMixer::kGroupCount];
    for (int g = 0; g < AudioMixer::kGroupCount; ++g) groupGain[g] = mixer_.outputGain(AudioGroup(g));
    if (out) std::memset(out, 0, sizeof(float) * size_t(frames) * kChannels);

    for (size_t a = 0; a < active_.size();) {
        const int slot = active_[a];
        Source& s = sources_[size_t(slot)];
        const float base = std::max(s.volume, 0.0f) * groupGain[int(s.group)];
        const double pitch = std::max(double(s.pitch), 0.0);
        bool busy = false;
        // Walks the set bits from the lowest: 0b0110 visits voice 1, then voice 2. left is a copy,
        // so freeVoice() may clear bits of s.used meanwhile.
        for (unsigned left = s.used; left != 0; left &= left - 1) {
            Voice& v = s.voices[std::countr_zero(left)];
            const float gain = v.role == Role::Tail ? 0.0f : base * v.scale;
            const double step = v.rate * pitch;
            int begin = 0;
            if (!v.started) {
                // A delay of 700 with 512-frame blocks leaves 188 after the first block, and the
                // voice then begins at frame 188 of the second.
                if (v.delay >= frames) {
                    v.delay -= frames;
                    busy = true;
                    continue;
                }
                begin = int(v.delay);
                v.delay = 0;
                v.started = true;
                // A 1 ms onset ramp (the first frame already sounds): a clip that starts away
                // from zero, such as a music loop, does not click.
                v.gain = 0.0f;
                v.gainTarget = gain;
                v.gainStep = gain / kStartRampFrames;
                v.gainLeft = kStartRampFrames;
                v.step = v.stepTarget = step;
                v.stepLeft = 0;
            } else {
                retarget(v, gain, step);
            }
            const bool silent = v.gain == 0.0f && v.gainTarget == 0.0f;
            if (silent && v.role == Role::Tail) {
                freeVoice(s, v);
                continue;
            }
            // A silent voice only keeps time; it is not mixed.
            const bool alive = mixVoice(v, v.role == Role::Own && s.loop, silent ? nullptr : out, begin, frames);
            // Frees a tail in the block where its ramp ends. The exact comparison with zero works
            // because the last ramp frame assigns the target itself.
            if (alive && !(v.role == Role::Tail && v.gainLeft == 0 && v.gain == 0.0f)) {
                busy = true;
                continue;
            }
            // Only an own clip that ran to its end gets here; a stopped one is a Tail by now, and
            // a looping one stays alive.
            if (!alive && v.role == Role::Own) ended_[size_t(slot)].store(v.playId, std::memory_order_release);
            freeVoice(s, v);
        }
        if (busy) {
            ++a;
        } else {
            s.listed = false;
            // The last slot moves into this place and a stays put, so the moved slot is visited
            // next. Order is free to change because voices are summed.
            active_[a] = active_.back();
            active_.pop_back();
        }
    }

    if (out) limiter_.process(out, frames);
    else limiter_.advance(frames);
    frames_.fetch_add(frames, std::memory_order_release);
}

bool AudioRenderer::mixVoice(Voice& v, bool loop, float* out, int begin, int frames) {
    if (!out) {
        // Without output, ramps finish at once and only the position moves: from frame 100 of 512
        // at step 0.5 it advances 206 clip frames.
        v.gain = v.gainTarget;
        v.gainLeft = 0;
        v.step = v.stepTarget;
        v.stepLeft = 0;
        const double len = double(v.clip->frames());
        v.pos += v.step * (frames - begin);
        if (v.pos < len) return true;
        if (!loop) return false;
        v.pos = std::fmod(v.pos, len);
        return true;
    }
    return v.clip->channels() == 1 ? mixSamples<1>(v, loop, out, begin, frames)
                                   : mixSamples<2>(v, loop, out, begin, frames);
}

// C is the clip's channel count. Steady stretches run in the short inner loop, everything else
// frame by frame, and both add to what earlier voices left in out.
template <int C>
bool AudioRenderer::mixSamples(Voice& v, bool loop, float* out, int begin, int frames) {
    const float* d = v.clip->samples().data();
    const int64_t len = v.clip->frames();
    const double dlen = double(len);
    // Frames before this position read two neighbours inside the clip (with a margin far above
    // the drift of adding the step up).
    const double safeEnd = double(len - 1) - 1e-3;
    double pos = v.pos;
    double step = v.step;
    float gain = v.gain;
    float* o = out + size_t(begin) * kChannels;
    int i = begin;
    bool alive = true;

    while (i < frames) {
        const bool ramping = v.gainLeft > 0 || v.stepLeft > 0;
        if (!ramping && pos < safeEnd) {
            // Counts the frames that start before safeEnd: with 10 clip frames left and a step of
            // 4, int(2.5) + 1 = 3 frames, at offsets 0, 4 and 8. A step of 0 holds its position,
            // so it fills the block without dividing.
            int64_t m = step > 0.0 ? int64_t((safeEnd - pos) / step) + 1 : int64_t(frames - i);
            m = std::min<int64_t>(m, frames - i);
            for (int64_t k = 0; k < m; ++k) {
                const int64_t idx = int64_t(pos);
                const float fr = float(pos - double(idx));
                const float* p = d + idx * C;
                if constexpr (C == 1) {
                    const float x = gain * (p[0] + (p[1] - p[0]) * fr);
                    o[0] += x;
                    o[1] += x;
                } else {
                    o[0] += gain * (p[0] + (p[2] - p[0]) * fr);
                    o[1] += gain * (p[1] + (p[3] - p[1]) * fr);
                }
                o += 2;
                pos += step;
            }
            i += int(m);
        } else {
            // One frame by the general path: ramps, the last sample, the loop seam.
            if (v.gainLeft > 0) {
                gain += v.gainStep;
                if (--v.gainLeft == 0) gain = v.gainTarget;
            }
            if (v.stepLeft > 0) {
                step += v.stepInc;
                if (--v.stepLeft == 0) step = v.stepTarget;
            }
            const int64_t idx = std::min<int64_t>(int64_t(pos), len - 1);
            const float fr = float(pos - double(idx));
            // At the last frame a loop blends into frame 0, while a clip that ends blends towards
            // silence: a last sample of 0.8 at fraction 0.25 gives 0.6.
            const int64_t next = idx + 1 < len ? idx + 1 : (loop ? 0 : -1);
            for (int ch = 0; ch < 2; ++ch) {
                const int c = C == 1 ? 0 : ch;
                const float a = d[idx * C + c];
                const float b = next >= 0 ? d[next * C + c] : 0.0f;
                o[ch] += gain * (a + (b - a) * fr);
            }
            o += 2;
            pos += step;
            ++i;
        }
        if (pos >= dlen) {
            if (!loop) {
                alive = false;
                break;
            }
            // fmod rather than one subtraction, since a large step can pass a short clip's length
            // more than once.
            pos = std::fmod(pos, dlen);
        }
    }
    v.pos = pos;
    v.step = step;
    v.gain = gain;
    return alive;
}

int AudioRenderer::activeVoices() const {
    int n = 0;
    // Scanning the listed slots is enough, because render() drops a slot only once none of its
    // voices is in use. Tails and delayed plays count too.
    for (int slot : active_)
        for (const Voice& v : sources_[size_t(slot)].voices)
            if (v.role != Role::Free) ++n;
    return n;
}

} // namespace tb
