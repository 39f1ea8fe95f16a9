#pragma once
// The settings content: music and effect volume, the auto-aim switch and the graphic quality.
// Each control shows the stored preference and every change is stored, saved and applied at once
// through the profile service (there is no apply or cancel). The lobby dialog and the battle's
// settings panel each carry one. Beside each slider a value label reads the setting in words: a
// percentage for the volumes, the level's name for the quality.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace tb {

class Slider;
class Text;
class Toggle;

class SettingManager : public Component {
public:
    Ref<Slider> musicSlider;   // the stored linear level, 1 = full volume
    Ref<Slider> effectSlider;  // the stored linear level, 1 = full volume
    Ref<Toggle> breakToggle;   // auto-aim on or off
    Ref<Slider> qualitySlider; // quality level minus 1 (levels 1..5 show as 0..4)
    Ref<Text> musicText, effectText, breakText, qualityText, titleText, closeText;
    // The readable values; each may be none.
    Ref<Text> musicValueText, effectValueText, qualityValueText;

    void describe(FieldVisitor& f) override;
    void start() override;
    void onDestroy() override;

    void onMusicVolumeChange();
    void onEffectVolumeChange();
    void onToggleChange();
    void onQualityChange();

    // The level a quality slider value stands for: ceil(value + 1) in single precision.
    static int qualityLevelOf(float sliderValue);

private:
    void showValues();

    struct Subscription {
        Ref<Slider> slider;
        Ref<Toggle> toggle;
        int id = 0;
    };
    std::vector<Subscription> subscriptions_;
};

} // namespace tb
