#pragma once
// The rocket of an air strike: it waits on its launch pad venting vapour behind a countdown,
// refreshes the countdown label twice a second, gives the countdown cue once when 11 seconds or
// less remain, and at zero lights its exhaust, starts its flight animation and tells its
// controller. Authored switched off: the controller arms it at every game start.
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace tb {

class Animator;
class Text;

class RocketFly : public Component {
public:
    using onRocketFlyCountDownStart = std::function<void()>;
    using onRocketFly = std::function<void()>;

    Ref<GameObject> idleParticle;   // vapour while the rocket waits on the pad; required
    Ref<GameObject> flyParticle;    // exhaust flame and smoke trail in flight; required
    float countDownSeconds = 10.0f; // replaced by the controller's value at arming
    float updateGap = 0.5f;         // seconds between two countdown or flight updates
    Ref<Text> remainSecondsText;    // handed over by the controller at arming

    void describe(FieldVisitor& f) override;
    void start() override;
    void onEnable() override;
    void update() override;

    void setFlyCountDownStartCb(onRocketFlyCountDownStart cb) { flyCountDownCb = std::move(cb); }
    void setFlyCb(onRocketFly cb) { flyCb = std::move(cb); }
    // Back on the pad: idle vapour on, exhaust off, the cue re-armed, the countdown not yet started.
    void Reset();
    // The countdown runs from now (also when the component was already enabled).
    void StartCountDown();

    bool isFlying() const { return flyStart; }
    bool countDownCueGiven() const { return countDown; }
    float countDownStartTime() const { return enableTime; }

    static constexpr float kCueSeconds = 11.0f;

protected:
    onRocketFlyCountDownStart flyCountDownCb;
    onRocketFly flyCb;

private:
    void launch();
    GameObject& required(const Ref<GameObject>& effect, const char* what) const;

    float engineStartTime = 0.0f;
    float enableTime = 0.0f;
    bool flyStart = false;
    float lastUpdateTime = 0.0f;
    Ref<Animator> animator;
    bool countDown = false;
};

} // namespace tb
