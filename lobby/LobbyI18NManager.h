#pragma once
// Fills the lobby's fixed captions from the language files: the two lines of the watch-video
// button (the second shows the video reward), and the quit and continue buttons.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace tb {

class Text;

class LobbyI18NManager : public Component {
public:
    Ref<Text> watchVideoText;
    Ref<Text> watchVideoGetText;
    Ref<Text> quitText;
    Ref<Text> continueText;

    void describe(FieldVisitor& f) override;
    void start() override { setupText(); }
    void setupText();
};

} // namespace tb
