#pragma once
// What the helicopter and the rocket strikes share: their countdown label's number, the checks
// before a flight, and the controllers' way to their flyer and to the battle.
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "battle/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace tb {

class Animator;

// The half-second rhythm of a flyer's updates: true (and `lastUpdateTime` moved on) once more than
// `gap` seconds of game time have passed since the last update.
bool flyerUpdateDue(float& lastUpdateTime, float gap);
// In flight: hands the flight animation the seconds since the engine started, and logs them.
void advanceFlight(Animator* flight, float engineStartTime);
// Counting down: the seconds left (logged with the seconds passed since arming).
float countDownRemain(float enableTime, float countDownSeconds);
// The countdown label's number: the whole seconds left, rounded down ("9" for 9.7).
std::string wholeSecondsLeft(float remain);
// Switches the animator on a part of a flyer (a rotor), if the part has one.
void setPartAnimatorEnabled(const Ref<GameObject>& part, bool enabled);
// True when the flyer is gone or its hit points ran out: such a flyer never takes off, also when
// its countdown ends in the very frame it is hit.
bool flyerIsDestroyed(const Component& flyer);
// The scene's battle director; an air strike without one is an authoring fault.
GameManager& battleDirector();

// The flyer component of the director's enemy slot `index`.
template <class Flyer>
Flyer& flyerInSlot(int index, const char* what) {
    GameObject* object = battleDirector().getEnemyTanksByIndex(index); // out_of_range for a wrong index
    Flyer* flyer = object ? object->getComponent<Flyer>() : nullptr;
    if (!flyer) throw std::logic_error(fmt::format("enemy slot {} holds no {}", index, what));
    return *flyer;
}

} // namespace tb
