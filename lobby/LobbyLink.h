#pragma once
// The two calls the rewarded video makes into the lobby hub: refresh the coin label, show a hint.
// Until the hub exists they reach whatever the current scene offers (nothing: the call is logged).
#include <functional>
#include <string>

namespace tb {

void refreshLobbyCoinLabel();
void showLobbyHint(const std::string& msg);

// ---- Test-only: observes the two calls (none: back to the scene). ----
void setLobbyLinkForTests(std::function<void()> coinLabel, std::function<void(const std::string&)> hint);

} // namespace tb
