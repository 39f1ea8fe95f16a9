/*
 * Forwards a component's requests to its owner and the owner's runtime. Enabling and the sequence
 * calls accept a missing owner or runtime, while transform() needs the owner and typeName() the
 * type to be set.
 */
#include "platform/core/Component.h"

#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"

namespace tb {

// Only the Lifetime part and the enabled flag are taken from the original.
Component::Component(const Component& other) : Lifetime(other), enabled_(other.enabled_) {}

Transform& Component::transform() const { return owner_->transform(); }

const std::string& Component::typeName() const { return type_->name; }

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is already stored, so the runtime sees the new value; a prototype's components
    // change without notice.
    if (owner_ && owner_->runtime_ && !owner_->prototype_) owner_->runtime_->enabledChanged(*this);
}

SequenceId Component::startSequence(Sequence sequence) {
    if (!owner_ || !owner_->runtime_) return {};
    return owner_->runtime_->startSequence(*this, std::move(sequence));
}

void Component::stopSequence(SequenceId id) {
    if (owner_ && owner_->runtime_) owner_->runtime_->stopSequence(id);
}

void Component::stopAllSequences() {
    if (owner_ && owner_->runtime_) owner_->runtime_->stopSequencesOf(*this);
}

} // namespace tb
