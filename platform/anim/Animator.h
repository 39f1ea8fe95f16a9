#pragma once
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace tb {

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
