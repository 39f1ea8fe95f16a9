#pragma once
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"

namespace tb {

// Drives authored keyframe tracks of its object (position and rotation over time). While enabled
// the clip plays on the game clock; float parameters are readable by the game. Enabling it again
// (the component or its object) puts it back at its entry: clip time 0, every parameter 0.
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
    std::vector<Key> keys;      // local pose over time
    std::string startParameter; // the clip waits until this float parameter is > 0 ("" plays at once)
    float speed = 1.0f;
    bool loop = false;  // wrap at the last key (a spinning rotor); else the last key holds
    bool smooth = true; // ease in and out of every key; false: constant rate between keys
    // Keys are offsets in the frame of the pose the object has when the clip starts (a flight that
    // begins wherever the object was placed); false: keys are the local pose itself.
    bool relative = false;
    void describe(FieldVisitor& f) override;

    void setFloat(const std::string& name, float value);
    float getFloat(const std::string& name) const;
    float clipTime() const { return clipTime_; }
    bool playing() const { return playing_; }
    void onEnable() override;
    void update() override;

private:
    std::vector<std::pair<std::string, float>> parameters_;
    float clipTime_ = 0.0f;
    bool playing_ = false;
    glm::vec3 basePosition_{0.0f};
    glm::quat baseRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace tb
