#pragma once
// A particle effect component: play, stop and an authored duration. Headless (nobody sees the
// frames) only the effect's clock runs: it plays and ends on time without any particles.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/anim/Animator.h"
#include "platform/core/Component.h"

namespace tb {

class ParticleSystem : public Component {
public:
    float duration = 1.0f; // seconds of emission per play
    bool loop = false;
    bool playOnAwake = false;   // plays at every activation
    float emissionRate = 20.0f; // particles per second
    int burst = 0;              // particles at the start of each play
    float startLifetime = 1.0f;
    float startSpeed = 3.0f;
    float startSize = 0.5f;
    float endSize = 1.5f;
    glm::vec4 startColor{1.0f, 0.8f, 0.3f, 1.0f};
    glm::vec4 endColor{0.3f, 0.3f, 0.3f, 0.0f};
    float gravity = 0.0f;
    float spread = 1.0f; // 0: along the object's forward, 1: every direction
    float shapeRadius = 0.2f;
    float damping = 0.0f;
    float additive = 0.0f; // 0: smoke (blended), 1: glow (fire, sparks)
    int seed = 1;          // mixed with the run's seed
    void describe(FieldVisitor& f) override;

    void play();
    void stop();            // stops emitting; live particles fade out
    bool isPlaying() const; // emitting or with live particles
    int particleCount() const;

    void awake() override;
    void update() override;
    void onDisable() override;

    // The live particles of every active effect, for drawing.
    static const std::vector<ParticleSystem*>& all();
    // Particle counts follow the graphic quality level.
    static void setCountScale(float scale);
    const class ParticleEmitter* emitter() const;

    struct Simulation; // engine side
private:
    void onEnable() override;
    NotCopied<std::shared_ptr<Simulation>> sim_;
};

} // namespace tb
