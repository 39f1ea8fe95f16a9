#include "lobby/LobbyI18NManager.h"

#include "core/I18n.h"
#include "platform/ui/Graphic.h"
#include "profile/PlayeDataManager.h"

namespace tb {

void LobbyI18NManager::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("watchVideoText", watchVideoText);
    f.field("watchVideoGetText", watchVideoGetText);
    f.field("quitText", quitText);
    f.field("continueText", continueText);
}

void LobbyI18NManager::setupText() {
    if (watchVideoText) watchVideoText->text = I18n::textOrKey("watch_video");
    // The reward is the profile service's; a lobby opened without the service leaves the line as authored.
    if (watchVideoGetText && PlayeDataManager::s_InstanceExists())
        watchVideoGetText->text = I18n::format("get", PlayeDataManager::s_Instance()->WATCH_VIDEO_REWARD_COIN);
    if (quitText) quitText->text = I18n::textOrKey("quit");
    if (continueText) continueText->text = I18n::textOrKey("continue");
}

} // namespace tb
