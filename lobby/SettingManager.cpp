/*
 * Copies the stored preferences into the controls, then listens to the controls and writes each
 * change back through the profile service. A slider can carry two independent listeners: one
 * stores the value, the other refreshes the value labels. The first is attached only when the
 * service exists, the second in either case. The id of each listener is kept in subscriptions_ so
 * that onDestroy can detach it.
 */
#include "lobby/SettingManager.h"

#include <cmath>
#include <string>

#include "core/I18n.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "profile/PlayeDataManager.h"

namespace tb {

namespace {

void setText(const Ref<Text>& label, std::string text) {
    if (label) label->text = std::move(text);
}

std::string percent(const Ref<Slider>& slider) {
    // Rounds to the nearest whole percent: 0.756 gives 76, where a bare cast would give 75. The
    // slider is dereferenced, so callers test it first.
    return I18n::format("volume_percent", static_cast<int>(std::lround(slider->value() * 100.0f)));
}

} // namespace

void SettingManager::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("musicSlider", musicSlider);
    f.field("effectSlider", effectSlider);
    f.field("breakToggle", breakToggle);
    f.field("qualitySlider", qualitySlider);
    f.field("musicText", musicText);
    f.field("effectText", effectText);
    f.field("breakText", breakText);
    f.field("qualityText", qualityText);
    f.field("titleText", titleText);
    f.field("closeText", closeText);
    f.field("musicValueText", musicValueText);
    f.field("effectValueText", effectValueText);
    f.field("qualityValueText", qualityValueText);
}

// A position between two steps goes up: 1.2 gives ceil(2.2) = 3. Whole positions map one to one, 0
// to level 1 and 4 to level 5.
int SettingManager::qualityLevelOf(float sliderValue) { return static_cast<int>(std::ceil(sliderValue + 1.0f)); }

void SettingManager::start() {
    if (PlayeDataManager::s_InstanceExists()) {
        PlayeDataManager& prefs = *PlayeDataManager::s_Instance();
        // Each control takes its stored value before its handler is attached: set-up stores nothing.
        if (musicSlider) musicSlider->setValue(prefs.getMusicValue());
        if (effectSlider) effectSlider->setValue(prefs.getEffectValue());
        if (breakToggle) breakToggle->setIsOn(prefs.isAutoAim());
        // The handler ignores the value passed in and reads the slider itself, so the public
        // method does the same when called directly.
        if (musicSlider)
            subscriptions_.push_back(
                {musicSlider, {}, musicSlider->onValueChanged.add([this](float) { onMusicVolumeChange(); })});
        if (effectSlider)
            subscriptions_.push_back(
                {effectSlider, {}, effectSlider->onValueChanged.add([this](float) { onEffectVolumeChange(); })});
        if (breakToggle)
            subscriptions_.push_back(
                {{}, breakToggle, breakToggle->onValueChanged.add([this](bool) { onToggleChange(); })});
        if (qualitySlider) {
            // The reverse of qualityLevelOf: stored level 3 puts the slider at 2, which reads back
            // as ceil(2 + 1) = 3. As with the other controls, the value is set before the storing
            // handler is attached.
            qualitySlider->setValue(prefs.getQualityLevel() - 1.0f);
            subscriptions_.push_back(
                {qualitySlider, {}, qualitySlider->onValueChanged.add([this](float) { onQualityChange(); })});
        }
    }
    setText(musicText, I18n::textOrKey("music_volume"));
    setText(effectText, I18n::textOrKey("effect_volume"));
    setText(breakText, I18n::textOrKey("show_break"));
    setText(closeText, I18n::textOrKey("close"));
    setText(titleText, I18n::textOrKey("settings"));
    setText(qualityText, I18n::textOrKey("graphic_quality"));
    // The value labels follow their sliders whatever moves them, with or without the service.
    for (const Ref<Slider>& slider : {musicSlider, effectSlider, qualitySlider})
        if (slider) subscriptions_.push_back({slider, {}, slider->onValueChanged.add([this](float) { showValues(); })});
    // The label listeners were attached after the stored values went in, so without this call the
    // labels would not show them until a slider moved.
    showValues();
}

void SettingManager::onDestroy() {
    // The handlers capture this, so one left on a control that outlives the component would call
    // into a destroyed object. Each entry holds either a slider or a toggle, and its id belongs to
    // that control's event.
    for (Subscription& s : subscriptions_) {
        if (s.slider) s.slider->onValueChanged.remove(s.id);
        if (s.toggle) s.toggle->onValueChanged.remove(s.id);
    }
    subscriptions_.clear();
}

void SettingManager::showValues() {
    if (musicSlider) setText(musicValueText, percent(musicSlider));
    if (effectSlider) setText(effectValueText, percent(effectSlider));
    if (qualitySlider) {
        const int level = qualityLevelOf(qualitySlider->value());
        // Texts are looked up for levels 1 to 5 alone; any other result leaves the label as it
        // was. A slider at 4.5, for instance, gives ceil(5.5) = 6 and is passed over.
        if (level >= 1 && level <= 5)
            setText(qualityValueText, I18n::textOrKey("quality_level_" + std::to_string(level)));
    }
}

// Each setter stores, saves (a failed save is the profile service's to log) and applies at once.
void SettingManager::onMusicVolumeChange() {
    if (musicSlider && PlayeDataManager::s_InstanceExists())
        PlayeDataManager::s_Instance()->setMusicVolume(musicSlider->value());
}

void SettingManager::onEffectVolumeChange() {
    if (effectSlider && PlayeDataManager::s_InstanceExists())
        PlayeDataManager::s_Instance()->setSFXVolume(effectSlider->value());
}

void SettingManager::onToggleChange() {
    if (breakToggle && PlayeDataManager::s_InstanceExists())
        PlayeDataManager::s_Instance()->setAutoAim(breakToggle->isOn);
}

void SettingManager::onQualityChange() {
    // Converted first, so the service receives a level and not a slider position: position 2 is
    // stored as level 3.
    if (qualitySlider && PlayeDataManager::s_InstanceExists())
        PlayeDataManager::s_Instance()->setQualityLevel(qualityLevelOf(qualitySlider->value()));
}

} // namespace tb
