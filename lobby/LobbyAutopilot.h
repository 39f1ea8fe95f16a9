#pragma once
// With --autopilot the game plays its campaign from the lobby: in the lobby the bot presses
// continue in the garage and again in mission select (the profile's tank and current mission),
// closing a hint dialog in the way first; in a mission reached from the lobby, once a won
// mission's debriefing has shown its medals and rewards, it quits to the lobby, which starts the
// next mission. The battle itself is the battle autopilot's.
#include "platform/core/Component.h"

namespace tb {

class LobbyAutopilot : public Component {
public:
    float stepDelay = 0.8f;         // seconds between two lobby presses, as a player looks
    float debriefingSeconds = 8.0f; // a won mission's debriefing is watched this long

    // Adds the bot to the loaded scene when it is the lobby, or a mission that a lobby bot started.
    static void attachToScene();

    void describe(FieldVisitor& f) override;
    void update() override;

private:
    void driveLobby();
    void leaveWonDebriefing();

    float lastStepAt_ = -1.0f; // unscaled time of the last press; < 0: none yet
    float wonAt_ = -1.0f;
    bool left_ = false;
};

} // namespace tb
