#pragma once
// Desktop and gamepad control of the lobby: Escape or the gamepad's back (or east) button acts as
// the back button, Enter or the south button as continue, left and right (arrow keys, d-pad,
// shoulder buttons) press the shown panel's previous and next buttons. While a modal dialog (the
// lobby dialog or the coin dialog) is open, back and continue close it. Each press goes through the
// button as a click does, so it sounds and acts the same.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace tb {

class Button;

class LobbyKeyControls : public Component {
public:
    Ref<Button> backBtn, continueBtn;
    Ref<GameObject> dialog; // the modal dialog: active = open
    Ref<Button> dialogCloseBtn;
    Ref<GameObject> coinDialog; // may be none
    Ref<Button> coinDialogCloseBtn;
    Ref<GameObject> tankPanel, missionPanel;
    Ref<Button> tankPrevBtn, tankNextBtn, missionPrevBtn, missionNextBtn;

    void describe(FieldVisitor& f) override;
    void update() override;

    enum class Command { None, Back, Continue, Previous, Next };
    // The command of this frame's presses, if any (one a frame; back wins over the others).
    static Command pressedCommand();
    // Presses the button that `command` stands for in the lobby's present state.
    void apply(Command command);
};

} // namespace tb
