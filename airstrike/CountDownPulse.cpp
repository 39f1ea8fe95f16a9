#include "airstrike/CountDownPulse.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/core/Runtime.h"
#include "platform/ui/Graphic.h"

namespace tb {

namespace {

// The label's whole number, or nothing for a label that holds no number (its authored text).
bool numberOf(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

} // namespace

void CountDownPulse::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("urgentSeconds", urgentSeconds);
    f.field("normalColor", normalColor);
    f.field("urgentColor", urgentColor);
    f.field("pulseScale", pulseScale);
    f.field("pulseSeconds", pulseSeconds);
}

void CountDownPulse::start() {
    if (Text* label = getComponent<Text>()) {
        baseFontSize_ = label->fontSize;
        shown_ = label->text;
    }
}

void CountDownPulse::update() {
    Text* label = getComponent<Text>();
    if (!label) return;
    if (label->text != shown_) {
        shown_ = label->text;
        int seconds = 0;
        urgent_ = numberOf(shown_, seconds) && seconds < urgentSeconds;
        if (urgent_) pulseLeft_ = pulseSeconds;
    }
    // The pop settles on unscaled time, so a pause does not leave the number swollen.
    pulseLeft_ = std::max(0.0f, pulseLeft_ - Runtime::current().time().unscaledDeltaTime);
    const float t = pulseSeconds > 0.0f ? pulseLeft_ / pulseSeconds : 0.0f;
    const float grow = 1.0f + (pulseScale - 1.0f) * t * t;
    label->fontSize = static_cast<int>(std::lround(static_cast<float>(baseFontSize_) * grow));
    label->color = urgent_ ? urgentColor : normalColor;
}

} // namespace tb
