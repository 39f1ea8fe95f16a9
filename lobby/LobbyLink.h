#pragma once
// The two calls the rewarded video makes into the lobby hub: refresh the coin label, show a hint.
// Without a lobby (a video ending after it) the label is left alone and the hint is logged.
#include <functional>
#include <string>

namespace tb {

void refreshLobbyCoinLabel();
void showLobbyHint(const std::string& msg);

// ---- Test-only: observes the two calls (none: back to the scene). ----
void setLobbyLinkForTests(std::function<void()> coinLabel, std::function<void(const std::string&)> hint);

} // namespace tb
