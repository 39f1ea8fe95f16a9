#pragma once
// A short notice that the player's progress could not be saved (a full disk, a read-only folder, an
// I/O error): shown for showSeconds whenever a save of the profile service fails, and when a screen
// opens right after a save that failed. The game goes on; the profile stays in memory and the next
// save that works writes it.
//
// Drop it into any screen: put this component on an object that stays active, point `panel` at the
// (initially inactive) object to show and `label` at its text; the text is the localised
// "save_failed". The time counts unscaled, so the notice also clears in a paused battle.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace tb {

class Text;

class SaveFailedHint : public Component {
public:
    Ref<GameObject> panel;
    Ref<Text> label;
    float showSeconds = 4.0f;

    void describe(FieldVisitor& f) override;
    void start() override;
    void update() override;

    bool showing() const { return hideAt_ >= 0.0; }

private:
    void show();

    int seenFailures_ = 0;
    double hideAt_ = -1.0; // unscaled time; < 0: hidden
};

} // namespace tb
