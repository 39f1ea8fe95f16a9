#pragma once
// A particle effect component: play, stop and an authored duration; simulated headless too.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace tb {

class ParticleSystem : public Component {
public:
    float duration = 1.0f;     // seconds of emission per play
    bool loop = false;
    bool playOnAwake = false;
    float emissionRate = 20.0f; // particles per second
    int burst = 0;              // particles at the start of each play
    float startLifetime = 1.0f;
    float startSpeed = 3.0f;
    float startSize = 0.5f;
    float endSize = 1.5f;
    glm::vec4 startColor{1.0f, 0.8f, 0.3f, 1.0f};
    glm::vec4 endColor{0.3f, 0.3f, 0.3f, 0.0f};
    float gravity = 0.0f;
    float spread = 1.0f;        // 0: along the object's forward, 1: every direction
    void describe(FieldVisitor& f) override;

    void play();
    void stop();                // stops emitting; live particles fade out
    bool isPlaying() const;     // emitting or with live particles
    int particleCount() const;

    void awake() override;
    void update() override;

    struct Simulation; // engine side
private:
    NotCopied<std::shared_ptr<Simulation>> sim_;
};

// Drives authored keyframe tracks of its object (position and rotation over time). While enabled
// the clip plays on the game clock; float parameters are readable by the game.
class Animator : public Component {
public:
    struct Key {
        float time = 0.0f;
        glm::vec3 position{0.0f};
        glm::vec3 rotation{0.0f}; // Euler degrees
        void describe(FieldVisitor& f) {
            f.field("time", time);
            f.field("position", position);
            f.field("rotation", rotation);
        }
    };
    std::vector<Key> keys;            // local pose over time
    std::string startParameter;       // the clip waits until this float parameter is > 0 ("" plays at once)
    float speed = 1.0f;
    void describe(FieldVisitor& f) override;

    void setFloat(const std::string& name, float value);
    float getFloat(const std::string& name) const;
    float clipTime() const { return clipTime_; }
    void update() override;

private:
    std::vector<std::pair<std::string, float>> parameters_;
    float clipTime_ = 0.0f;
};

} // namespace tb
