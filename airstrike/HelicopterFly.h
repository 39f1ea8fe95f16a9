#pragma once
// The helicopter of an air strike: it waits on the ground behind a countdown, refreshes the
// countdown label twice a second, and at zero starts its rotors and its flight animation and
// tells its controller. Authored switched off: the controller arms it at every game start.
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace tb {

class Animator;
class Text;

class HelicopterFly : public Component {
public:
    using onHelicopterFlyStart = std::function<void()>;

    float countDownSeconds = 10.0f;      // replaced by the controller's value at arming
    Ref<GameObject> helicopterRotor;     // main rotor, spun by its own animator; required
    Ref<GameObject> helicopterBackRotor; // tail rotor with its own animator; optional
    float updateGap = 0.5f;              // seconds between two countdown or flight updates
    Ref<Text> remainSecondsText;         // handed over by the controller at arming

    void describe(FieldVisitor& f) override;
    void start() override;
    void onEnable() override;
    void update() override;

    void setOnHelicopterFlyStartCb(onHelicopterFlyStart cb) { helicopterFlyCb = std::move(cb); }
    // Back on the ground: not flying, rotors still, the countdown not yet started.
    void Reset();
    // The countdown runs from now (also when the component was already enabled).
    void StartCountDown();

    bool isFlying() const { return flyStart; }
    float countDownStartTime() const { return enableTime; }

protected:
    onHelicopterFlyStart helicopterFlyCb;

private:
    void flyOff();

    float engineStartTime = 0.0f;
    float enableTime = 0.0f;
    bool flyStart = false;
    Ref<Animator> animator;
    float lastUpdateTime = 0.0f;
};

} // namespace tb
