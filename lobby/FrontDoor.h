#pragma once
// The lobby's front door until the full lobby exists: shows the coin count and the current mission
// once the profile is ready, and its play button starts the profile's current mission the way the
// lobby's continue button does (select the mission in the holder, then load its scene).
#include "core/MapList.h"
#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Sequence.h"
#include "platform/ui/PointerEvents.h"

namespace tb {

class Button;
class Text;

class FrontDoor : public Component {
public:
    Ref<Button> playBtn;
    Ref<Text> playBtnText; // caption of the play button, the "continue" text; may be none
    Ref<Text> coinText;    // the profile's coins as plain digits; may be none
    Ref<Text> missionText; // the current mission's title ("mission" text); may be none
    Asset<MapList> mapList;

    void describe(FieldVisitor& f) override;
    void start() override;

    void clickPlayBtn(PointerEventData& data);

private:
    Sequence WaitForPlayerInfoLoad();
    void showProfile();
};

} // namespace tb
