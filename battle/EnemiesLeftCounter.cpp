#include "battle/EnemiesLeftCounter.h"

#include "battle/GameManager.h"
#include "core/I18n.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Graphic.h"

namespace tb {

void EnemiesLeftCounter::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("label", label);
}

int EnemiesLeftCounter::enemiesLeft() {
    GameManager* director = GameManager::instance.get();
    if (!director) return 0;
    int left = 0;
    for (const TankManager& slot : director->m_EnemyTanks) {
        const GameObject* tank = slot.m_Instance.get(); // looked up once: this runs every frame
        if (tank && tank->activeInHierarchy()) ++left;
    }
    return left;
}

void EnemiesLeftCounter::lateUpdate() {
    // A label only the picture shows: not when nothing shows or writes the scene's look.
    if (!Runtime::current().lookSeen()) return;
    const int left = enemiesLeft();
    if (left == shown_ || !label) return;
    shown_ = left;
    label->text = I18n::format("enemies_left", left);
}

} // namespace tb
