#pragma once
// The state of one animator (no scene, no GL): an enabled flag, named float parameters and one
// clip that plays while the animator is enabled, driven by the game clock.
//
// What we chose (the game needs two uses: a rotor's spin and a flyer's flight):
//  - Rotor spin: a looping clip with no start condition plays as soon as the animator is enabled.
//  - Flight: the flyer's clip carries a start condition on the float parameter "engineStartTime"
//    (setStartCondition("engineStartTime", 0)). Enabling the animator puts it in its entry state
//    (Waiting); the clip starts at time 0 in the first update in which the animator is enabled and
//    the parameter is greater than the threshold, and then runs on the clock (frame time × speed),
//    not on the parameter's value (the game writes the parameter only twice a second).
//  - Disabling freezes the animator. Enabling it again after a disable restarts it from its entry
//    state with every parameter back at its declared default (as the runtime does unless told to
//    keep the state; set keepStateOnDisable to keep time, state and parameters instead).
//  - setFloat on a name that was never declared declares it with default 0 and sets it.
// The owner (the Animator scene component) applies sample() to the objects named by the poses.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"

namespace tb {

enum class AnimatorPhase { Waiting, Playing };

class AnimatorState {
public:
    AnimatorState() = default;
    explicit AnimatorState(std::shared_ptr<const AnimationClip> clip) : clip_(std::move(clip)) {}

    void setClip(std::shared_ptr<const AnimationClip> clip);
    const AnimationClip* clip() const { return clip_.get(); }

    // The clip waits until parameter `name` > `greaterThan`; clearStartCondition plays at once.
    void setStartCondition(const std::string& name, float greaterThan = 0.0f);
    void clearStartCondition() { condition_.reset(); }

    void setEnabled(bool enabled);
    bool enabled() const { return enabled_; }

    void declareFloat(const std::string& name, float defaultValue = 0.0f);
    void setFloat(const std::string& name, float value);
    float getFloat(const std::string& name) const; // 0 for an unknown name
    bool hasFloat(const std::string& name) const { return params_.count(name) != 0; }

    float speed = 1.0f;
    bool keepStateOnDisable = false;

    // Advance by the frame's game time. Does nothing while disabled.
    void update(float dt);
    // Back to the entry state, time 0, parameters at their defaults.
    void reset();

    AnimatorPhase phase() const { return phase_; }
    bool isPlaying() const { return enabled_ && phase_ == AnimatorPhase::Playing; }
    float time() const { return time_; } // seconds since the clip started (not wrapped)
    bool finished() const;               // a non-looping clip that has reached its end

    // The poses at the current time (empty while waiting or without a clip).
    void sample(std::vector<SampledPose>& out) const;

private:
    struct Param {
        float value = 0.0f;
        float defaultValue = 0.0f;
    };
    struct Condition {
        std::string name;
        float greaterThan = 0.0f;
    };
    bool conditionHolds() const;

    std::shared_ptr<const AnimationClip> clip_;
    std::map<std::string, Param, std::less<>> params_;
    std::optional<Condition> condition_;
    bool enabled_ = false;
    bool wasDisabled_ = false; // a disable happened since the last update while enabled
    AnimatorPhase phase_ = AnimatorPhase::Waiting;
    float time_ = 0.0f;
};

} // namespace tb
