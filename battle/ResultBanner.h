#pragma once
// The result moment: when the mission dialog opens its debriefing, a large VICTORY or DEFEAT
// banner holds the screen for a short beat over the battlefield (the last explosion plays on)
// before the dialog's card slides in; the card then carries a line with the reason of a loss.
// The dialog's own state changes exactly when the director or a defeat trigger asks; only the
// card's arrival on screen waits for the banner. Timing runs on unscaled time, so a defeat that
// froze the game still plays its beat.
#include <string>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace tb {

class Image;
class RectTransform;
class Text;

class ResultBanner : public Component {
public:
    Ref<Text> bannerText;      // the VICTORY / DEFEAT text
    Ref<Image> backdrop;       // the strip behind it
    Ref<Text> reasonText;      // the result line on the dialog's card
    Ref<RectTransform> card;   // the dialog's card, slid in after the beat
    float beatSeconds = 1.2f;  // banner alone on screen (with the slide about 1.5 s)
    float slideSeconds = 0.3f; // the card's way in
    glm::vec4 victoryColor{1.0f, 0.79f, 0.29f, 1.0f};
    glm::vec4 defeatColor{0.96f, 0.36f, 0.30f, 1.0f};

    // A defended volume lost the mission to an arriving object with this tag ("EnemyCar": the
    // truck reached the base; "EnemyProperty": a helicopter or rocket got away).
    static void noteArrival(const std::string& tag);
    static const std::string& arrivalTag() { return s_arrivalTag; }

    void describe(FieldVisitor& f) override;
    void awake() override;
    void lateUpdate() override;

    bool showing() const { return showing_; }
    // The localisation key of the reason line of the debriefing shown ("" after a win).
    static std::string lossReasonKey(bool playerTankAlive, const std::string& arrivalTag);

    // Whether the mission dialog shows its debriefing (finish buttons, no back-to-game); `won`
    // tells whether continue is offered, which it is exactly after a win.
    static bool debriefingShown(bool& won);

private:
    static bool playerTankAlive();
    void begin(bool won);
    void reset();
    void animate(float elapsed);

    bool showing_ = false;
    float beganAt_ = 0.0f;
    glm::vec2 cardHome_{0.0f};
    float dimAlpha_ = 1.0f;
    float bannerAlpha_ = 1.0f;
    float backdropAlpha_ = 1.0f;
    int bannerFontSize_ = 120;
    static inline std::string s_arrivalTag;
};

} // namespace tb
