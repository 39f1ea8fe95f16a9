#pragma once
// Every clip the game needs, each synthesised from a fixed seed.
#include "tools/gen_sounds/Dsp.h"

namespace gen {

// Effects (one-shots unless noted).
Buffer engineIdle(int rate);    // loop
Buffer engineDriving(int rate); // loop
Buffer shotCharging(int rate);
Buffer shotFiring(int rate);
Buffer shellExplosion(int rate);
Buffer tankExplosion(int rate);
Buffer buttonClick(int rate);
Buffer coin(int rate);
Buffer helicopter(int rate); // loop
Buffer plane(int rate);
Buffer rocketCountdown(int rate);
Buffer canNotAfford(int rate);
Buffer unlockSuccess(int rate);

// Jingles and music (music loops).
Buffer victory(int rate);
Buffer failure(int rate);
Buffer menuMusic(int rate);
Buffer missionMusic1(int rate); // tense drums and bass
Buffer missionMusic2(int rate); // march
Buffer missionMusic3(int rate); // driving

} // namespace gen
