/*
 * Writes the attempt's elapsed time and the mission's limit into a label, with GameManager
 * supplying round and mission and ResultBanner telling whether the debriefing is open. The elapsed
 * time is taken anew only while a round runs without a debriefing, and otherwise holds its last
 * value. The colour is set on each pass, the text only when its numbers change.
 */
#include "battle/MissionClock.h"

#include <cmath>

#include <fmt/format.h>

#include "battle/GameManager.h"
#include "battle/ResultBanner.h"
#include "platform/core/GameObject.h"
#include "platform/core/GameTime.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Graphic.h"

namespace tb {

void MissionClock::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("label", label);
    f.field("inTimeColor", inTimeColor);
    f.field("lateColor", lateColor);
}

namespace {
long wholeSeconds(float seconds) { return seconds > 0.0f ? static_cast<long>(std::floor(seconds)) : 0; }
} // namespace

std::string MissionClock::clockText(float seconds) {
    const long whole = wholeSeconds(seconds);
    return fmt::format("{}:{:02}", whole / 60, whole % 60);
}

void MissionClock::lateUpdate() {
    // A label only the picture shows: not when nothing shows or writes the scene's look.
    if (!Runtime::current().lookSeen()) return;
    GameManager* director = GameManager::instance.get();
    if (!director || !label || !director->mapList) return;
    // mapId counts from 1, the list from 0.
    const int index = director->mapId - 1;
    if (index < 0 || index >= director->mapList->Count()) return;
    const int limit = (*director->mapList)[index].limitSeconds();

    // The clock runs while an attempt is on and stops at the mission's end.
    bool won = false;
    const bool ended = ResultBanner::debriefingShown(won);
    // Between later rounds neither branch applies, so the last time stays; only round number 0
    // sets it back to zero.
    if (director->roundRunning() && !ended) elapsed_ = Time::time() - director->roundStartTime();
    else if (!director->roundRunning() && director->roundNumber() == 0) elapsed_ = 0.0f;

    // Reaching the limit is already late: with a limit of 90, 89.9 is in time and 90.0 is not.
    label->color = elapsed_ < static_cast<float>(limit) ? inTimeColor : lateColor;
    const long seconds = wholeSeconds(elapsed_);
    if (seconds == shownSeconds_ && limit == shownLimit_) return;
    shownSeconds_ = seconds;
    shownLimit_ = limit;
    label->text = clockText(elapsed_) + " / " + clockText(static_cast<float>(limit));
}

} // namespace tb
