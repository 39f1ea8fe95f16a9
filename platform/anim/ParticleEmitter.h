#pragma once
// A particle effect as pure simulation (no GL): play, stop, authored duration, looping, emission rate
// and bursts, start ranges, gravity, size and colour over life, a deterministic random seed.
//
// Timing follows the runtime the game was written for:
//  - play() starts (or restarts) the effect at system time 0, reseeding the random generator from
//    `desc.seed`, so every play of the same effect gives the same particles.
//  - Particles are emitted while the system time is in [0, duration). A looping effect wraps the
//    system time at `duration` and fires its bursts again each loop; a non-looping one stops emitting
//    at `duration` and stays playing until its last particle has died, then stops by itself.
//  - stop() ends emission at once; isPlaying() turns false at once, while the particles already
//    emitted live out their lifetime (isAlive() stays true until they are gone).
//    stop(StopMode::Clear) also removes them.
//  - `duration` is the "authored duration" that scripts read (for example to destroy a blast object
//    after its effect): `desc().duration`.
//
// Space: with `worldSpace` false (the default) particles live in the emitter's local space and move
// with it; with `worldSpace` true they are born at the emitter's world transform (setTransform) and
// then stay where they are in the world. appendDrawParticles() always hands out world positions.
#include <cstdint>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Random.h"

namespace tb {

struct FloatRange {
    float min = 0.0f;
    float max = 0.0f;
    FloatRange() = default;
    FloatRange(float v) : min(v), max(v) {} // NOLINT(google-explicit-constructor): a constant is a range
    FloatRange(float lo, float hi) : min(lo), max(hi) {}
};

enum class EmitterShape : std::uint8_t {
    Point,      // from the origin, in random directions
    Sphere,     // from inside a sphere of `shapeRadius`, outwards
    Hemisphere, // as Sphere, upper half (+Y local)
    Cone,       // from a disc of `shapeRadius` at the origin, along +Z local, spread by `coneAngleDeg`
};

struct ParticleBurst {
    float time = 0.0f; // seconds of system time within one loop
    int count = 0;
};

// Authored settings of an effect; defaults mirror the usual runtime defaults.
struct ParticleEmitterDesc {
    float duration = 5.0f; // seconds
    bool looping = true;
    float startDelay = 0.0f; // seconds after play() before the system time starts
    int maxParticles = 1000;
    float rateOverTime = 10.0f; // particles per second while emitting
    std::vector<ParticleBurst> bursts;
    FloatRange startLifetime{5.0f};
    FloatRange startSpeed{5.0f};
    FloatRange startSize{1.0f};
    glm::vec4 startColor{1.0f};
    glm::vec4 startColor2{1.0f};        // start colour is a random mix of startColor and startColor2
    glm::vec3 gravity{0.0f};            // world units per second squared, in world space
    float damping = 0.0f;               // velocity loss per second (0 = none): v *= exp(-damping * dt)
    float sizeOverLifeStart = 1.0f;     // size multiplier at birth ...
    float sizeOverLifeEnd = 1.0f;       // ... and at death, linear in between
    glm::vec4 colorOverLifeStart{1.0f}; // colour multiplier at birth ...
    glm::vec4 colorOverLifeEnd{1.0f};   // ... and at death
    EmitterShape shape = EmitterShape::Cone;
    float shapeRadius = 1.0f;
    float coneAngleDeg = 25.0f;
    bool worldSpace = false;
    std::uint32_t seed = 1;
};

struct Particle {
    glm::vec3 position{0.0f}; // in the simulation space (local or world, see worldSpace)
    glm::vec3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
    float startSize = 1.0f;
    glm::vec4 startColor{1.0f};
};

// What the renderer draws for one particle: a camera-facing soft disc.
struct ParticleVertex {
    glm::vec3 position{0.0f}; // world space
    float size = 1.0f;        // diameter in world units
    glm::vec4 color{1.0f};
};

enum class StopMode : std::uint8_t { StopEmitting, Clear };

class ParticleEmitter {
public:
    ParticleEmitter() = default;
    explicit ParticleEmitter(ParticleEmitterDesc desc) : desc_(std::move(desc)) {}

    const ParticleEmitterDesc& desc() const { return desc_; }
    ParticleEmitterDesc& mutableDesc() { return desc_; } // edit between plays

    void play();
    void stop(StopMode mode = StopMode::StopEmitting);
    void clear() { particles_.clear(); }

    // Advance by dt seconds (game time): emit, move, age and remove dead particles.
    void update(float dt);

    // The emitter's local-to-world transform (position, rotation, scale of its object).
    void setTransform(const glm::mat4& localToWorld) { transform_ = localToWorld; }
    const glm::mat4& transform() const { return transform_; }

    // Quality scaling of emission (rate and bursts); the ParticleSystem component sets it from
    // QualitySettings::current().particleScale. 1 = as authored.
    void setCountScale(float scale) { countScale_ = scale < 0.0f ? 0.0f : scale; }
    float countScale() const { return countScale_; }

    // Without particles (nothing draws them: a headless run) the effect's clock still runs, so it
    // plays, loops and ends on time, but none are emitted or moved, and none are drawn from its seed.
    void setParticlesOn(bool on) { particlesOn_ = on; }
    bool particlesOn() const { return particlesOn_; }

    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    bool isAlive() const { return emitting_ || !particles_.empty(); }
    int aliveCount() const { return static_cast<int>(particles_.size()); }
    float time() const { return time_; }           // system time within the current loop
    float totalTime() const { return totalTime_; } // seconds since play (after the start delay)

    const std::vector<Particle>& particles() const { return particles_; }
    // Current size and colour of a particle (start values times the over-life curves).
    float particleSize(const Particle& p) const;
    glm::vec4 particleColor(const Particle& p) const;
    glm::vec3 particleWorldPosition(const Particle& p) const;
    // Appends every live particle in world space.
    void appendDrawParticles(std::vector<ParticleVertex>& out) const;

private:
    void emit(int count, float ageAdvance);
    void emitOne(float ageAdvance);
    void simulate(Particle& p, float dt) const;

    ParticleEmitterDesc desc_;
    std::vector<Particle> particles_;
    glm::mat4 transform_{1.0f};
    Pcg32 rng_;
    float countScale_ = 1.0f;
    bool particlesOn_ = true;
    bool playing_ = false;
    bool emitting_ = false;
    float delayLeft_ = 0.0f;
    float time_ = 0.0f;
    float totalTime_ = 0.0f;
    float emitAccumulator_ = 0.0f;
    std::vector<bool> burstFired_;
};

} // namespace tb
