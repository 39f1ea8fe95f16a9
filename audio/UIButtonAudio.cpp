/*
 * Links the Button or Toggle on its own object to the interface sound service. Subscriptions are
 * made in start, and their ids are kept until onDestroy, where 0 means none was made. Both
 * handlers pass m_OverrideClip on to the service.
 */
#include "audio/UIButtonAudio.h"

#include "audio/UIAudioManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Selectable.h"

namespace tb {

void UIButtonAudio::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("m_OverrideClip", m_OverrideClip);
}

void UIButtonAudio::start() {
    // The control on this object drives the sound: a button's click, a toggle's change.
    if (Button* button = getComponent<Button>()) clickSubscription_ = button->onClick.add([this] { OnClick(); });
    if (Toggle* toggle = getComponent<Toggle>())
        toggleSubscription_ = toggle->onValueChanged.add([this](bool) { OnToggle(); });
}

void UIButtonAudio::onDestroy() {
    // The handlers capture this component, so they must not outlive it. The control is looked up
    // again and may be missing by now.
    if (Button* button = getComponent<Button>(); button && clickSubscription_)
        button->onClick.remove(clickSubscription_);
    if (Toggle* toggle = getComponent<Toggle>(); toggle && toggleSubscription_)
        toggle->onValueChanged.remove(toggleSubscription_);
}

void UIButtonAudio::OnClick() {
    if (UIAudioManager::s_InstanceExists()) UIAudioManager::s_Instance()->PlayButtonEffect(m_OverrideClip);
}

void UIButtonAudio::OnToggle() {
    Toggle* toggle = getComponent<Toggle>();
    // The state is read from the toggle itself, since the callback's bool is dropped; a missing
    // toggle counts as off.
    const bool on = toggle && toggle->isOn;
    Log::info(std::string("onToggle:") + (on ? "True" : "False"));
    // Switching a toggle off is silent.
    if (on && UIAudioManager::s_InstanceExists()) UIAudioManager::s_Instance()->PlayButtonEffect(m_OverrideClip);
}

} // namespace tb
