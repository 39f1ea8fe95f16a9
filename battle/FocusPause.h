#pragma once
// Pauses the battle when the window loses focus or is minimised, as a phone game does when a call
// comes in: a battle in play opens its pause dialog (time scale 0) through the director's pause
// button, and the game's sound holds until the window comes back. The battle itself stays paused
// on return until the player chooses to go on.
#include "platform/core/Component.h"

namespace tb {

class FocusPause : public Component {
public:
    void describe(FieldVisitor& f) override;
    void onEnable() override;
    void onDisable() override;

    void onFocusChanged(bool lost);

    // Whether the last focus loss paused a battle in play (for the dump and tests).
    bool pausedBattle() const { return pausedBattle_; }

private:
    static bool battleInPlay();

    int subscription_ = 0;
    bool pausedBattle_ = false;
    bool audioHeld_ = false;
};

} // namespace tb
