/*
 * Forwards two calls to the lobby's controllers, found at call time through their static
 * instances. A test hook, when set, takes the call instead of the scene, so the real controller is
 * not reached as well.
 */
#include "lobby/LobbyLink.h"

#include "lobby/LobbyDialogManager.h"
#include "lobby/LobbyManager.h"
#include "platform/core/Log.h"

namespace tb {

namespace {

struct Hooks {
    std::function<void()> coinLabel;
    std::function<void(const std::string&)> hint;
};

Hooks& hooks() {
    // Built on first use, so no other static object's initialisation order matters.
    static Hooks h;
    return h;
}

} // namespace

void refreshLobbyCoinLabel() {
    if (hooks().coinLabel) hooks().coinLabel();
    else if (LobbyManager* lobby = LobbyManager::instance.get()) lobby->updateCoinNum();
}

void showLobbyHint(const std::string& msg) {
    if (hooks().hint) hooks().hint(msg);
    else if (LobbyDialogManager* dialog = LobbyDialogManager::instance.get()) dialog->ShowHintDialog(msg);
    else Log::info("hint: " + msg);
}

void setLobbyLinkForTests(std::function<void()> coinLabel, std::function<void(const std::string&)> hint) {
    hooks() = {std::move(coinLabel), std::move(hint)};
}

} // namespace tb
