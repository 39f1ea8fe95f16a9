#pragma once
// The battle screen's count of enemies still in the fight: every active enemy slot (tanks, the
// truck and the air strike flyers alike, as the director counts them for the win).
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace tb {

class Text;

class EnemiesLeftCounter : public Component {
public:
    Ref<Text> label;

    void describe(FieldVisitor& f) override;
    void lateUpdate() override;

    static int enemiesLeft();

private:
    int shown_ = -1;
};

} // namespace tb
