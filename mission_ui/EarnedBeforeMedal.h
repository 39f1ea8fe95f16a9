#pragma once
// The look of a medal earned in an earlier play: the dialog hides an objective's coin reward
// exactly when its medal is already earned, so while the reward label is hidden this shows the
// medal's "earned before" mark (a muted gold medal) instead of the plain grey of a medal not yet
// won. This play's tick draws over it when the objective is met again.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace tb {

class Text;

class EarnedBeforeMedal : public Component {
public:
    Ref<Text> rewardLabel; // the objective's coin reward label
    Ref<GameObject> mark;  // the earned-before look

    void describe(FieldVisitor& f) override;
    void lateUpdate() override;
};

} // namespace tb
