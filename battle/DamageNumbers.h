#pragma once
// The damage of every hit as a number over the tank that took it, rising and fading out: red on
// the player's tank, gold on an enemy. The template's last label is the number's face; any labels
// before it (a dark outline) show the same characters in their own colour and fade out before it,
// so the number reads on snow and sand alike.
#include <vector>

#include <glm/glm.hpp>

#include "battle/TankWatch.h"
#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Prefab.h"
#include "platform/core/Ref.h"

namespace tb {

class Text;

class DamageNumbers : public Component {
public:
    Asset<Prefab> numberPrefab; // a world-space canvas with a Text child
    float height = 4.4f;        // above the tank's base, clear of the health bar
    float riseSpeed = 1.8f;     // world units per second
    float lifeSeconds = 0.9f;
    glm::vec4 playerColor{1.0f, 0.42f, 0.36f, 1.0f};
    glm::vec4 enemyColor{1.0f, 0.88f, 0.3f, 1.0f};

    void describe(FieldVisitor& f) override;
    void lateUpdate() override;

    int shown() const { return static_cast<int>(numbers_.size()); }

private:
    struct Label {
        Ref<Text> text;
        float alpha; // its own opacity before the fade
    };
    struct Number {
        Ref<GameObject> object;
        std::vector<Label> labels;
        float age;
    };
    TankWatch watch_;
    std::vector<Number> numbers_;
};

} // namespace tb
