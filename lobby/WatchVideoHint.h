#pragma once
// The watch-video button until the game has rewarded-video services: a press tells the player,
// through the lobby dialog's hint, that no video is ready.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace tb {

class Button;

class WatchVideoHint : public Component {
public:
    Ref<Button> watchVideoBtn;

    void describe(FieldVisitor& f) override;
    void start() override;
};

} // namespace tb
