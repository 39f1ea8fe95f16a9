#pragma once
// The clocks of one run. The game clock and frame time follow the time scale; a time scale of 0
// freezes them, the physics steps and every wait in game time. Unscaled time always runs.
namespace tb {

struct GameTime {
    static constexpr float kFixedDeltaTime = 0.02f;
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f; // a long frame is cut here

    double time = 0.0;      // game clock, seconds; during a physics step, the step's time
    float deltaTime = 0.0f; // scaled frame time; during a physics step, kFixedDeltaTime
    double unscaledTime = 0.0;
    float unscaledDeltaTime = 0.0f;
    float timeScale = 1.0f;
    double fixedTime = 0.0;
    long frameCount = 0;
    bool inFixedStep = false;
};

// Shortcuts to the current run's clocks.
namespace Time {
float time();
float deltaTime();
float timeScale();
void setTimeScale(float scale);
float unscaledTime();
float fixedDeltaTime();
long frameCount();
} // namespace Time

} // namespace tb
