/*
 * Moves one clip through two phases: update() leaves Waiting once a clip is set and the start
 * condition holds, then adds scaled frame time to the clock that sample() reads. Parameters matter
 * only to that start test, so a value that falls later does not stop the clip.
 */
#include "platform/anim/AnimatorState.h"

namespace tb {

void AnimatorState::setClip(std::shared_ptr<const AnimationClip> clip) {
    clip_ = std::move(clip);
    phase_ = AnimatorPhase::Waiting;
    time_ = 0.0f;
}

void AnimatorState::setStartCondition(const std::string& name, float greaterThan) {
    // Declares only a missing name, because declareFloat would overwrite a value already set.
    if (!hasFloat(name)) declareFloat(name, 0.0f);
    condition_ = Condition{name, greaterThan};
}

void AnimatorState::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    if (!enabled) {
        enabled_ = false;
        wasDisabled_ = true;
        return;
    }
    enabled_ = true;
    // The first enable finds wasDisabled_ false and skips the reset, so parameters set beforehand
    // survive it.
    if (wasDisabled_ && !keepStateOnDisable) reset();
    wasDisabled_ = false;
}

void AnimatorState::declareFloat(const std::string& name, float defaultValue) {
    params_[name] = Param{defaultValue, defaultValue};
}

void AnimatorState::setFloat(const std::string& name, float value) {
    auto it = params_.find(name);
    if (it == params_.end()) it = params_.emplace(name, Param{}).first;
    it->second.value = value;
}

float AnimatorState::getFloat(const std::string& name) const {
    auto it = params_.find(name);
    return it == params_.end() ? 0.0f : it->second.value;
}

void AnimatorState::reset() {
    phase_ = AnimatorPhase::Waiting;
    time_ = 0.0f;
    for (auto& [name, p] : params_) p.value = p.defaultValue;
}

bool AnimatorState::conditionHolds() const {
    if (!condition_) return true;
    // Strictly greater: a parameter still at 0 does not pass a threshold of 0.
    return getFloat(condition_->name) > condition_->greaterThan;
}

void AnimatorState::update(float dt) {
    if (!enabled_) return;
    if (phase_ == AnimatorPhase::Waiting) {
        if (!clip_ || !conditionHolds()) return;
        phase_ = AnimatorPhase::Playing;
        time_ = 0.0f;
        return; // the clip's first pose is its time-0 pose
    }
    time_ += dt * speed;
}

bool AnimatorState::finished() const {
    // Stays true past the end, as time_ keeps growing.
    return phase_ == AnimatorPhase::Playing && clip_ && !clip_->loop && time_ >= clip_->length();
}

void AnimatorState::sample(std::vector<SampledPose>& out) const {
    out.clear();
    if (!clip_ || phase_ != AnimatorPhase::Playing) return;
    clip_->sample(time_, out);
}

} // namespace tb
