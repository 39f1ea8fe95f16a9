#pragma once
// The helicopter strike of a mission scene: titles the countdown, arms the helicopter at every
// game start (start button and retry) and, when it flies off, locks every tank, frames the player
// and the helicopter for two seconds and then holds the camera still.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Sequence.h"

namespace tb {

class Text;

class HelicopterFlyManager : public Component {
public:
    int helicopterIndex = 0;       // the helicopter's slot among the director's enemy slots
    Ref<Text> remainSecondsText;   // the countdown number on the battle screen
    float countDownSeconds = 0.0f; // handed to the helicopter at arming
    Ref<Text> remainSecondsTitle;  // the title beside the countdown
    std::string textField;         // localisation key of that title

    void describe(FieldVisitor& f) override;
    void start() override;

    void onGameStart();
    void onHelicopterFlyStart();
    Sequence delayCleanCameraTargets();
    void onGamePause() {}

private:
    SequenceId cleanCameraId_; // the framing of the last flight, still to be ended
};

} // namespace tb
