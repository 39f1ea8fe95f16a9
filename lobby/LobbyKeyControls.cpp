/*
 * Turns keys and gamepad buttons into presses of the lobby's own buttons. Each update() reads at
 * most one command, and apply() sends it to an open dialog first, otherwise to the back, continue
 * or browse button of the visible panel. It changes no lobby state itself: the buttons' handlers
 * do the work.
 */
#include "lobby/LobbyKeyControls.h"

#include <utility>

#include "core/ClickBinding.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Selectable.h"

namespace tb {

namespace {

// SDL game-controller buttons.
constexpr int kPadSouth = 0, kPadEast = 1, kPadBack = 4, kPadLeftShoulder = 9, kPadRightShoulder = 10, kPadLeft = 13,
              kPadRight = 14;

bool anyKey(std::initializer_list<const char*> keys) {
    for (const char* k : keys)
        if (Input::getKeyDown(k)) return true;
    return false;
}

bool anyPad(std::initializer_list<int> buttons) {
    for (int b : buttons)
        if (Input::getGamepadButtonDown(b)) return true;
    return false;
}

bool shown(const Ref<GameObject>& o) { return o && o->activeInHierarchy(); }

// A key does nothing where the button is unset, hidden or not interactable.
void press(const Ref<Button>& button) {
    if (button && button->gameObject().activeInHierarchy() && button->interactable) pressButton(button->gameObject());
}

} // namespace

void LobbyKeyControls::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("backBtn", backBtn);
    f.field("continueBtn", continueBtn);
    f.field("dialog", dialog);
    f.field("dialogCloseBtn", dialogCloseBtn);
    f.field("coinDialog", coinDialog);
    f.field("coinDialogCloseBtn", coinDialogCloseBtn);
    f.field("tankPanel", tankPanel);
    f.field("missionPanel", missionPanel);
    f.field("tankPrevBtn", tankPrevBtn);
    f.field("tankNextBtn", tankNextBtn);
    f.field("missionPrevBtn", missionPrevBtn);
    f.field("missionNextBtn", missionNextBtn);
}

// The order of the tests is the priority when several are pressed in one frame: Escape together
// with Right gives Back, and Right is dropped.
LobbyKeyControls::Command LobbyKeyControls::pressedCommand() {
    if (anyKey({"Escape", "AC Back"}) || anyPad({kPadBack, kPadEast})) return Command::Back;
    if (anyKey({"Return", "Keypad Enter"}) || anyPad({kPadSouth})) return Command::Continue;
    if (anyKey({"Left"}) || anyPad({kPadLeft, kPadLeftShoulder})) return Command::Previous;
    if (anyKey({"Right"}) || anyPad({kPadRight, kPadRightShoulder})) return Command::Next;
    return Command::None;
}

void LobbyKeyControls::update() { apply(pressedCommand()); }

void LobbyKeyControls::apply(Command command) {
    if (command == Command::None) return;
    // The pairs hold pointers to the members, so no references are copied. The dialog is tested
    // before the coin dialog; with both open, one press closes the first and the next press the
    // second.
    for (auto [open, close] : {std::pair{&dialog, &dialogCloseBtn}, std::pair{&coinDialog, &coinDialogCloseBtn}}) {
        if (!shown(*open)) continue;
        // A dialog is modal: back and continue close it, browsing waits until it is closed.
        if (command == Command::Back || command == Command::Continue) press(*close);
        // Leaves for any command, so previous and next cannot reach the panels behind an open
        // dialog.
        return;
    }
    switch (command) {
    case Command::Back: press(backBtn); break;
    case Command::Continue: press(continueBtn); break;
    case Command::Previous:
        // The tank panel wins if both panels are visible. With neither, press() receives an empty
        // reference and ignores it.
        press(shown(tankPanel) ? tankPrevBtn : shown(missionPanel) ? missionPrevBtn : nullptr);
        break;
    case Command::Next: press(shown(tankPanel) ? tankNextBtn : shown(missionPanel) ? missionNextBtn : nullptr); break;
    case Command::None: break;
    }
}

} // namespace tb
