#pragma once
// The rocket strike of a mission scene: titles the countdown, arms the rocket at every game start
// (start button and retry), sounds the countdown cue and, when the rocket launches, locks every
// tank, frames the player and the rocket for two seconds and then holds the camera still.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Sequence.h"

namespace tb {

class Text;

class RocketManager : public Component {
public:
    int rocketIndex = 0;           // the rocket's slot among the director's enemy slots
    Ref<Text> remainSecondsText;   // the countdown number on the battle screen
    float countDownSeconds = 0.0f; // handed to the rocket at arming
    Ref<Text> remainSecondsTitle;  // the title beside the countdown ("missile_count_down")

    void describe(FieldVisitor& f) override;
    void start() override;

    void onGameStart();
    void onFlyCountDown();
    void onHelicopterFlyStart();
    Sequence delayCleanCameraTargets();
    void onGamePause() {}

private:
    SequenceId cleanCameraId_; // the framing of the last launch, still to be ended
};

} // namespace tb
