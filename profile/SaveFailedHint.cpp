/*
 * Polls the save service's failure counter each frame and shows the panel when it has grown.
 * start() takes the current count as the baseline, so older failures are not announced again by
 * update(). hideAt_ is both the deadline and the sign that the notice is visible.
 */
#include "profile/SaveFailedHint.h"

#include "core/I18n.h"
#include "platform/core/GameTime.h"
#include "platform/ui/Graphic.h"
#include "profile/PlayeDataManager.h"

namespace tb {

void SaveFailedHint::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("panel", panel);
    f.field("label", label);
    f.field("showSeconds", showSeconds);
}

void SaveFailedHint::start() {
    if (label) label->text = I18n::textOrKey("save_failed");
    if (panel) panel->setActive(false);
    if (!PlayeDataManager::s_InstanceExists()) return;
    const PlayeDataManager& service = *PlayeDataManager::s_Instance();
    seenFailures_ = service.saveFailureCount();
    // The save just before this screen (continue to the next mission, the first save at start)
    // may be the one that failed.
    if (service.lastSaveFailed()) show();
}

void SaveFailedHint::update() {
    if (PlayeDataManager::s_InstanceExists()) {
        const int failures = PlayeDataManager::s_Instance()->saveFailureCount();
        if (failures > seenFailures_) {
            seenFailures_ = failures;
            show();
        }
    }
    if (showing() && Time::unscaledTime() >= hideAt_) {
        hideAt_ = -1.0;
        if (panel) panel->setActive(false);
    }
}

void SaveFailedHint::show() {
    // A failure during the notice extends it: with 4 seconds, shown at 10 and failing again at 12,
    // it hides at 16.
    hideAt_ = static_cast<double>(Time::unscaledTime()) + showSeconds;
    if (panel) panel->setActive(true);
}

} // namespace tb
