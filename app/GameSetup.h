#pragma once
// Where the program meets the game: the component types scene files may name, quick play of a
// mission, the autopilot, and the profile inspector.
#include <string>
#include <vector>

#include "platform/app/GameApp.h"
#include "platform/app/LaunchOptions.h"

namespace tb {

void registerAllComponents();
GameHooks gameHooks();
void applyDataDirectory(const LaunchOptions& options);
int runProfile(const std::vector<std::string>& args);

} // namespace tb
