/*
 * Simulates one particle effect on its own clock. play() resets the clock, the random generator
 * and the burst flags; each update() then ages the existing particles, uses up the start delay and
 * walks the rest of the step in segments that stop at the end of the duration. A particle born
 * inside a segment is advanced by the time left in the step, so a long step does not leave
 * newborns bunched at the emitter.
 */
#include "platform/anim/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

namespace tb {

// ---- ParticleEmitter ----

namespace {
constexpr float kMinDuration = 1e-4f;
} // namespace

void ParticleEmitter::play() {
    particles_.clear();
    rng_.reseed(desc_.seed);
    playing_ = true;
    emitting_ = true;
    delayLeft_ = std::max(0.0f, desc_.startDelay);
    time_ = 0.0f;
    totalTime_ = 0.0f;
    emitAccumulator_ = 0.0f;
    // update() indexes these flags by burst, so bursts added to the settings need a play() before
    // the next update.
    burstFired_.assign(desc_.bursts.size(), false);
}

void ParticleEmitter::stop(StopMode mode) {
    playing_ = false;
    emitting_ = false;
    if (mode == StopMode::Clear) particles_.clear();
}

float ParticleEmitter::particleSize(const Particle& p) const {
    float t = p.lifetime > 0.0f ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
    return p.startSize * (desc_.sizeOverLifeStart + (desc_.sizeOverLifeEnd - desc_.sizeOverLifeStart) * t);
}

glm::vec4 ParticleEmitter::particleColor(const Particle& p) const {
    float t = p.lifetime > 0.0f ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
    return p.startColor * glm::mix(desc_.colorOverLifeStart, desc_.colorOverLifeEnd, t);
}

glm::vec3 ParticleEmitter::particleWorldPosition(const Particle& p) const {
    if (desc_.worldSpace) return p.position;
    return glm::vec3(transform_ * glm::vec4(p.position, 1.0f));
}

void ParticleEmitter::appendDrawParticles(std::vector<ParticleVertex>& out) const {
    out.reserve(out.size() + particles_.size());
    for (const Particle& p : particles_) {
        out.push_back({particleWorldPosition(p), particleSize(p), particleColor(p)});
    }
}

void ParticleEmitter::simulate(Particle& p, float dt) const {
    glm::vec3 g = desc_.gravity;
    // Gravity is given in world space, so for local particles it is turned into the emitter's
    // space. A nearly flat transform has no usable inverse and leaves it as it is.
    if (!desc_.worldSpace && g != glm::vec3(0.0f)) {
        glm::mat3 m(transform_);
        if (std::abs(glm::determinant(m)) > 1e-12f) g = glm::inverse(m) * g;
    }
    p.velocity += g * dt;
    if (desc_.damping > 0.0f) p.velocity *= std::exp(-desc_.damping * dt);
    p.position += p.velocity * dt;
    p.age += dt;
}

void ParticleEmitter::emitOne(float ageAdvance) {
    // At the cap a particle is dropped, not queued, and takes no random numbers.
    if (!particlesOn_ || static_cast<int>(particles_.size()) >= desc_.maxParticles) return;
    Particle p;
    p.lifetime = std::max(1e-4f, rng_.range(desc_.startLifetime.min, desc_.startLifetime.max));
    float speed = rng_.range(desc_.startSpeed.min, desc_.startSpeed.max);
    p.startSize = rng_.range(desc_.startSize.min, desc_.startSize.max);
    p.startColor = glm::mix(desc_.startColor, desc_.startColor2, rng_.next01());

    glm::vec3 pos(0.0f);
    glm::vec3 dir(0.0f, 0.0f, 1.0f);
    switch (desc_.shape) {
    case EmitterShape::Point: dir = rng_.unitVector(); break;
    case EmitterShape::Sphere:
    case EmitterShape::Hemisphere:
        dir = rng_.unitVector();
        if (desc_.shape == EmitterShape::Hemisphere) dir.y = std::abs(dir.y);
        // The cube root spreads births evenly through the volume; a plain random radius would
        // crowd the centre.
        pos = dir * (desc_.shapeRadius * std::cbrt(rng_.next01()));
        break;
    case EmitterShape::Cone: {
        // The square root fills the disc evenly. The same factor sets the tilt, so particles at
        // the centre go straight and those at the rim lean by the full cone angle.
        float f = std::sqrt(rng_.next01());
        float phi = rng_.range(0.0f, 6.28318530718f);
        float c = std::cos(phi), s = std::sin(phi);
        pos = glm::vec3(c, s, 0.0f) * (desc_.shapeRadius * f);
        float tilt = glm::radians(desc_.coneAngleDeg) * f;
        dir = {std::sin(tilt) * c, std::sin(tilt) * s, std::cos(tilt)};
        break;
    }
    }
    if (desc_.worldSpace) {
        pos = glm::vec3(transform_ * glm::vec4(pos, 1.0f));
        glm::vec3 d = glm::mat3(transform_) * dir;
        float len = glm::length(d);
        // Normalised so that the object's scale does not change the start speed.
        dir = len > 1e-8f ? d / len : dir;
    }
    p.position = pos;
    p.velocity = dir * speed;
    if (ageAdvance >= p.lifetime) return; // born and dead within this step
    if (ageAdvance > 0.0f) simulate(p, ageAdvance);
    particles_.push_back(p);
}

void ParticleEmitter::emit(int count, float ageAdvance) {
    if (!particlesOn_) return;
    for (int i = 0; i < count; ++i) emitOne(ageAdvance);
}

void ParticleEmitter::update(float dt) {
    if (dt < 0.0f) dt = 0.0f;
    if (!particlesOn_) particles_.clear();
    // Move and age what is already there; drop the dead (order is not kept).
    for (std::size_t i = 0; i < particles_.size();) {
        simulate(particles_[i], dt);
        if (particles_[i].age >= particles_[i].lifetime) {
            // The last particle takes the dead one's slot, and i stays put so that it is simulated
            // too.
            particles_[i] = particles_.back();
            particles_.pop_back();
        } else {
            ++i;
        }
    }

    float remaining = dt;
    if (emitting_ && delayLeft_ > 0.0f) {
        float used = std::min(delayLeft_, remaining);
        delayLeft_ -= used;
        remaining -= used;
    }
    const float duration = std::max(kMinDuration, desc_.duration);
    int guard = 0;
    // Each pass covers one stretch of the loop, and the guard bounds the passes when a step spans
    // very many short loops.
    while (emitting_ && remaining > 0.0f && guard++ < 10000) {
        float segStart = time_;
        float segEnd = std::min(duration, time_ + remaining);
        if (duration - segEnd < 1e-5f) segEnd = duration; // sixty steps of 1/60 s end a 1 s run
        float seg = segEnd - segStart;
        // What is left is below the clock's float resolution: it cannot move the effect on.
        if (seg <= 0.0f && time_ < duration) break;
        // With a looping duration of 1, time_ 0.9 and a step of 0.25, the first segment is 0.1 and
        // 0.15 is left for the next pass.
        float after = std::max(0.0f, remaining - seg); // frame time left after this segment

        // Bursts whose time falls in [segStart, segEnd) (a burst at or after `duration` never fires).
        for (std::size_t b = 0; b < desc_.bursts.size(); ++b) {
            const ParticleBurst& burst = desc_.bursts[b];
            if (burstFired_[b]) continue;
            if (burst.time < segEnd) {
                burstFired_[b] = true;
                int n = burst.count <= 0
                            ? 0
                            : std::max(1, static_cast<int>(std::lround(static_cast<float>(burst.count) * countScale_)));
                if (countScale_ <= 0.0f) n = 0;
                // A burst at 0.5 in a segment from 0.4 to 0.6 starts 0.1 s old, plus whatever
                // follows the segment.
                emit(n, std::max(0.0f, segEnd - std::max(segStart, burst.time)) + after);
            }
        }
        // Continuous emission, spread evenly over the segment.
        emitAccumulator_ += desc_.rateOverTime * countScale_ * seg;
        // The fraction is carried over: 10 per second at 1/60 s steps adds about 0.167 each time,
        // so one particle comes out every sixth step.
        int n = static_cast<int>(emitAccumulator_ + 1e-4f); // forgive float drift: 30/s for 2 s is 60
        emitAccumulator_ -= static_cast<float>(n);
        for (int i = 0; i < n; ++i) {
            // Births sit at the middle of n equal slices: two in a segment from 0 to 0.1 fall at
            // 0.025 and 0.075.
            float birth = segStart + seg * (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
            emitOne(segEnd - birth + after);
        }

        time_ = segEnd;
        totalTime_ += seg;
        remaining = after;
        if (time_ >= duration) {
            if (desc_.looping) {
                time_ = 0.0f;
                std::fill(burstFired_.begin(), burstFired_.end(), false);
            } else {
                emitting_ = false;
            }
        }
    }
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

} // namespace tb
