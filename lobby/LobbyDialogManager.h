#pragma once
// The lobby's one modal dialog: it shows either the settings content or a one-line hint (the
// garage, mission select and the rewarded video report their outcomes through the hint).
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerEvents.h"

namespace tb {

class Button;
class Text;

class LobbyDialogManager : public Component {
public:
    // Set on creation (reads as none once its scene is gone).
    static inline Ref<LobbyDialogManager> instance;

    Ref<GameObject> m_Dialog; // active = visible
    Ref<Text> m_TitleText;
    Ref<GameObject> m_SettingContent;
    Ref<GameObject> m_HintContent;
    Ref<Text> m_HintText;
    Ref<Button> m_CloseBtn;
    Ref<Button> m_SettingBtn; // the lobby's settings button

    void describe(FieldVisitor& f) override;
    void awake() override { instance = this; }
    void start() override { initLobbyDialogManager(); }

    // `msg` is already localised.
    void ShowHintDialog(const std::string& msg);
    void ShowSettingDialog();
    void Hide();
    void OnClickSetting(PointerEventData& data);
    void OnClickCloseBtn(PointerEventData& data);

    void initLobbyDialogManager();
    void initCloseBtn();
};

} // namespace tb
