/*
 * Switches one dialog between two contents, the settings and a hint. Both show methods set the
 * title and both content objects before activating the dialog, so neither depends on what was
 * shown last. start() wires the settings and close buttons to the same methods that code can call
 * directly.
 */
#include "lobby/LobbyDialogManager.h"

#include "core/ClickBinding.h"
#include "core/I18n.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace tb {

namespace {

// A reference that is not set is skipped, so a dialog lacking one of its parts still shows the
// others.
void setActive(const Ref<GameObject>& o, bool active) {
    if (o) o->setActive(active);
}

} // namespace

void LobbyDialogManager::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("m_Dialog", m_Dialog);
    f.field("m_TitleText", m_TitleText);
    f.field("m_SettingContent", m_SettingContent);
    f.field("m_HintContent", m_HintContent);
    f.field("m_HintText", m_HintText);
    f.field("m_CloseBtn", m_CloseBtn);
    f.field("m_SettingBtn", m_SettingBtn);
}

// If the settings are open, the hint replaces them in place; closing it then hides the whole
// dialog and does not go back to them.
void LobbyDialogManager::ShowHintDialog(const std::string& msg) {
    if (m_HintText) m_HintText->text = msg;
    if (m_TitleText) m_TitleText->text = I18n::textOrKey("hint");
    setActive(m_SettingContent, false);
    setActive(m_HintContent, true);
    setActive(m_Dialog, true);
}

void LobbyDialogManager::ShowSettingDialog() {
    if (m_TitleText) m_TitleText->text = I18n::textOrKey("settings");
    setActive(m_SettingContent, true);
    setActive(m_HintContent, false);
    setActive(m_Dialog, true);
}

// Only the outer object is switched off. The title and contents keep their last state until the
// next show method sets them again.
void LobbyDialogManager::Hide() { setActive(m_Dialog, false); }

void LobbyDialogManager::OnClickSetting(PointerEventData&) {
    Log::info("click settings btn");
    ShowSettingDialog();
}

void LobbyDialogManager::OnClickCloseBtn(PointerEventData&) { Hide(); }

void LobbyDialogManager::initLobbyDialogManager() {
    Log::info("init lobby dialog manager");
    if (m_SettingBtn) appendClickEntry(m_SettingBtn->gameObject(), [this](PointerEventData& e) { OnClickSetting(e); });
    initCloseBtn();
}

void LobbyDialogManager::initCloseBtn() {
    if (m_CloseBtn) appendClickEntry(m_CloseBtn->gameObject(), [this](PointerEventData& e) { OnClickCloseBtn(e); });
}

} // namespace tb
