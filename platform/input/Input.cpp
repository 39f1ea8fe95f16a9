#include "platform/input/Input.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <vector>

#include <glm/glm.hpp>

namespace tb::Input {
namespace {

// One pressable thing. Changes arrive any time; beginFrame() turns them into this frame's state.
struct ButtonState {
    bool live = false;                           // as the latest event left it
    int presses = 0, releases = 0;               // since the last frame began
    bool held = false, down = false, up = false; // this frame
    bool stirring = false;                       // listed in State::stirring

    // False when nothing has changed (the last event repeated the live state).
    bool set(bool on) {
        if (on == live) return false;
        live = on;
        (on ? presses : releases)++;
        return true;
    }
    void beginFrame() {
        down = presses > 0;
        up = releases > 0;
        held = live;
        presses = releases = 0;
    }
    // Another beginFrame() would leave every field as it is.
    bool atRest() const { return !down && !up && held == live && presses == 0 && releases == 0; }
};

constexpr float kStickDeadZone = 0.2f;
constexpr int kGamepadButtons = 32;

struct State {
    std::map<std::string, ButtonState, std::less<>> keys; // by lower-case SDL key name, found without a copy
    std::array<ButtonState, kGamepadButtons> padButtons{};
    std::array<float, 6> padAxes{};
    ButtonState fire1;
    // The axes as the held keys and the script set them, worked out when those change, not per read.
    glm::vec2 keyAxes{0.0f};
    glm::vec2 scriptedAxes{0.0f};
    // The buttons not at rest: only they have a new frame's state to work out (the map's nodes
    // and the arrays stay where they are, so the pointers hold until reset()).
    std::vector<ButtonState*> stirring;

    void set(ButtonState& b, bool on) {
        if (!b.set(on) || b.stirring) return;
        b.stirring = true;
        stirring.push_back(&b);
    }
};

State& state() {
    static State s;
    return s;
}

std::string lower(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool keyHeld(const char* name) {
    auto& keys = state().keys;
    auto it = keys.find(name);
    return it != keys.end() && it->second.held;
}

float keyAxis(const char* negA, const char* negB, const char* posA, const char* posB) {
    float v = 0.0f;
    if (keyHeld(posA) || keyHeld(posB)) v += 1.0f;
    if (keyHeld(negA) || keyHeld(negB)) v -= 1.0f;
    return v;
}

// The left stick with a round dead zone, rescaled so it starts from 0 at the zone's edge.
glm::vec2 stick() {
    glm::vec2 v(state().padAxes[0], -state().padAxes[1]); // SDL's +y is down
    float length = glm::length(v);
    if (length <= kStickDeadZone) return glm::vec2(0.0f);
    float scaled = std::min(1.0f, (length - kStickDeadZone) / (1.0f - kStickDeadZone));
    return v / length * scaled;
}

// Of several sources the one pushed furthest wins.
float strongest(std::initializer_list<float> values) {
    float best = 0.0f;
    for (float v : values)
        if (std::fabs(v) > std::fabs(best)) best = v;
    return std::clamp(best, -1.0f, 1.0f);
}

void updateVirtualButtons() {
    State& s = state();
    auto it = s.keys.find("space");
    bool space = it != s.keys.end() && it->second.live;
    s.set(s.fire1, space || s.padButtons[0].live);
}

const ButtonState* button(const std::string& name) {
    if (name == "Fire1") return &state().fire1;
    return nullptr;
}

} // namespace

float getAxis(const std::string& name) {
    const State& s = state();
    if (name == "Horizontal1") return strongest({s.keyAxes.x, stick().x, s.scriptedAxes.x});
    if (name == "Vertical1") return strongest({s.keyAxes.y, stick().y, s.scriptedAxes.y});
    return 0.0f;
}

bool getButton(const std::string& name) {
    const ButtonState* b = button(name);
    return b && b->held;
}

bool getButtonDown(const std::string& name) {
    const ButtonState* b = button(name);
    return b && b->down;
}

bool getButtonUp(const std::string& name) {
    const ButtonState* b = button(name);
    return b && b->up;
}

bool getKey(const std::string& sdlKeyName) {
    auto& keys = state().keys;
    auto it = keys.find(lower(sdlKeyName));
    return it != keys.end() && it->second.held;
}

bool getKeyDown(const std::string& sdlKeyName) {
    auto& keys = state().keys;
    auto it = keys.find(lower(sdlKeyName));
    return it != keys.end() && it->second.down;
}

bool getGamepadButtonDown(int b) {
    if (b < 0 || b >= kGamepadButtons) return false;
    return state().padButtons[static_cast<size_t>(b)].down;
}

void keyEvent(const std::string& sdlKeyName, bool down) {
    State& s = state();
    s.set(s.keys[lower(sdlKeyName)], down);
    updateVirtualButtons();
}

void gamepadAxis(int axis, float value) {
    if (axis < 0 || axis >= static_cast<int>(state().padAxes.size())) return;
    state().padAxes[static_cast<size_t>(axis)] = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
}

void gamepadButton(int b, bool down) {
    if (b < 0 || b >= kGamepadButtons) return;
    State& s = state();
    s.set(s.padButtons[static_cast<size_t>(b)], down);
    updateVirtualButtons();
}

void setScriptedAxis(const std::string& name, float value) {
    const float v = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
    if (name == "Horizontal1") state().scriptedAxes.x = v;
    else if (name == "Vertical1") state().scriptedAxes.y = v;
}

void beginFrame() {
    State& s = state();
    if (s.stirring.empty()) return;
    size_t kept = 0;
    for (ButtonState* b : s.stirring) {
        b->beginFrame();
        if (b->atRest()) b->stirring = false;
        else s.stirring[kept++] = b;
    }
    s.stirring.resize(kept);
    s.keyAxes = {keyAxis("a", "left", "d", "right"), keyAxis("s", "down", "w", "up")};
}

void reset() { state() = State{}; }

} // namespace tb::Input
