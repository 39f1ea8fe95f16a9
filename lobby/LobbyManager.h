#pragma once
// The lobby's controller: switches between the garage and mission select, shows the coin count,
// and leaves the lobby (back in the garage quits the game, continue in mission select starts the
// profile's current mission).
#include <functional>

#include "core/MapList.h"
#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Sequence.h"
#include "platform/ui/PointerEvents.h"

namespace tb {

class Button;
class Image;
class Text;

class LobbyManager : public Component {
public:
    // The lobby's controller, set on creation (reads as none once its scene is gone).
    static inline Ref<LobbyManager> instance;

    Ref<Image> m_TankPreViewPanel;
    Ref<Image> m_MissionPreViewPanel;
    Ref<Button> m_BackBtn;
    Ref<Button> m_ContinueBtn;
    Ref<Text> m_CoinText;
    Ref<Text> m_BackBtnText;
    Asset<MapList> mapList;
    bool showTank = true; // the garage is the shown panel

    void describe(FieldVisitor& f) override;
    void awake() override { onLobbyStart(); }
    void start() override;

    void onLobbyStart();
    void updateCoinNum();
    void showTankPreView();
    void showMissionPreView();
    void clickContinueBtn(PointerEventData& data);
    void clickBackBtn(PointerEventData& data);

    // Binds `callback` as the button's only click handler: earlier entries are cleared.
    static void registedBtnClick(Button* btn, std::function<void(PointerEventData&)> callback);

private:
    Sequence WaitForPlayerInfoLoad();
};

} // namespace tb
