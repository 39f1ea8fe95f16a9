/*
 * Forwards to the clocks of the current Runtime, apart from the fixed step, which is a constant
 * and needs no run.
 */
#include "platform/core/GameTime.h"

#include <algorithm>

#include "platform/core/Runtime.h"

namespace tb::Time {

float time() { return static_cast<float>(Runtime::current().time().time); }
float deltaTime() { return Runtime::current().time().deltaTime; }
float timeScale() { return Runtime::current().time().timeScale; }
// A negative scale, such as -1, is stored as 0.
void setTimeScale(float scale) { Runtime::current().time().timeScale = std::max(0.0f, scale); }
float unscaledTime() { return static_cast<float>(Runtime::current().time().unscaledTime); }
float fixedDeltaTime() { return GameTime::kFixedDeltaTime; }
long frameCount() { return Runtime::current().time().frameCount; }

} // namespace tb::Time
