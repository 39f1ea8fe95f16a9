/*
 * Answers each press of the watch-video button with the "video_not_ready" hint and a log line; no
 * advert is requested and no coins are paid.
 */
#include "lobby/WatchVideoHint.h"

#include "core/ClickBinding.h"
#include "lobby/UnlockShop.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Selectable.h"

namespace tb {

void WatchVideoHint::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("watchVideoBtn", watchVideoBtn);
}

void WatchVideoHint::start() {
    // A scene without the button is accepted.
    if (!watchVideoBtn) return;
    appendClickEntry(watchVideoBtn->gameObject(), [](PointerEventData&) {
        UnlockShop::showHint("video_not_ready");
        Log::info("video not ready!");
    });
}

} // namespace tb
