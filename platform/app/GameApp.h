#pragma once
// Runs the game: builds the runtime and the engine systems, starts the first scene, drives frames
// (in a window, or headless with frames of fixed length), feeds scripted input, and writes the
// dump and screenshot at the end. The game plugs in through GameHooks, so the engine knows no game.
#include <functional>
#include <string>

#include "platform/app/LaunchOptions.h"

namespace tb {

struct GameHooks {
    std::function<void()> registerComponents;
    // Quick play of a mission (1-based): set up the persistent services and load its scene.
    std::function<bool(int mission, std::string& error)> startMission;
    // Called after every scene load (the autopilot attaches itself here).
    std::function<void(const LaunchOptions&)> sceneLoaded;
    std::string firstScene = "Scenes/Lobby"; // used when neither --scene nor --mission is given
    int firstMission = 0;                    // when set, quick play of this mission by default
};

// Returns the process exit status: 0 normal end, 1 error.
int runGame(const LaunchOptions& options, const GameHooks& hooks);

} // namespace tb
