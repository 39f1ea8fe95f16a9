/*
 * Polls the reward label's active flag and shows the mark while the label is hidden, holding no
 * state of its own.
 */
#include "mission_ui/EarnedBeforeMedal.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Graphic.h"

namespace tb {

void EarnedBeforeMedal::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("rewardLabel", rewardLabel);
    f.field("mark", mark);
}

void EarnedBeforeMedal::lateUpdate() {
    if (!mark || !rewardLabel) return;
    const bool earnedBefore = !rewardLabel->gameObject().activeSelf();
    // Writes on a change, so a settled row causes no setActive call.
    if (mark->activeSelf() != earnedBefore) mark->setActive(earnedBefore);
}

} // namespace tb
