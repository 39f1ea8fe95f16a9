/*
 * Each frame lateUpdate() collects the active enemies, sorts them by distance from the player's
 * tank and hands arrows from the pool to those outside the screen. place() works in screen pixels
 * and picks the spot and the edge, while sizeFor() works in world distance. Insets are scaled to
 * pixels on the way in, and the position is scaled back to layout units on the way out.
 */
#include "battle/ThreatIndicators.h"

#include <algorithm>
#include <cmath>

#include "battle/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"

namespace tb {

void ThreatIndicators::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("arrows", arrows);
    f.field("tankSprites", tankSprites);
    f.field("keyTargetSprites", keyTargetSprites);
    f.field("tankColor", tankColor);
    f.field("keyTargetColor", keyTargetColor);
    f.field("edgeInset", edgeInset);
    f.field("topInset", topInset);
    f.field("nearSize", nearSize);
    f.field("farSize", farSize);
    f.field("nearDistance", nearDistance);
    f.field("farDistance", farDistance);
}

void ThreatIndicators::awake() {
    m_Rect = getComponent<RectTransform>();
    for (Ref<Image>& arrow : arrows)
        if (arrow) arrow->gameObject().setActive(false);
}

ThreatIndicators::Placement ThreatIndicators::place(glm::vec2 target, glm::vec2 screen, float inset, float top) {
    Placement p;
    if (target.x >= 0.0f && target.x <= screen.x && target.y >= 0.0f && target.y <= screen.y) return p;
    p.onScreen = false;
    // From the screen's centre towards the target, to the rectangle inside the edges.
    const glm::vec2 centre = screen * 0.5f;
    // Both corners stay at least one pixel from the centre, so insets larger than half the screen
    // cannot turn the rectangle inside out.
    const glm::vec2 low = glm::min(glm::vec2(inset), centre - 1.0f);
    const glm::vec2 high = glm::max(screen - glm::vec2(inset, top), centre + 1.0f);
    const glm::vec2 d = target - centre;
    // tx and ty are the fractions of d at which the line meets a vertical and a horizontal side;
    // the smaller is met first. On 1920 x 1080 with insets 56 and 120, a target at (2400, 900)
    // gives d = (1440, 360), tx = 904 / 1440 = 0.63 and ty = 420 / 360 = 1.17, so the arrow sits
    // at (1864, 766) on the right. An axis with almost no offset gets 1e30 and loses.
    const float tx = d.x > 1e-6f ? (high.x - centre.x) / d.x : d.x < -1e-6f ? (low.x - centre.x) / d.x : 1e30f;
    const float ty = d.y > 1e-6f ? (high.y - centre.y) / d.y : d.y < -1e-6f ? (low.y - centre.y) / d.y : 1e30f;
    if (tx < ty) {
        p.position = centre + d * tx;
        p.edge = d.x > 0.0f ? Right : Left;
    } else {
        p.position = centre + d * ty;
        p.edge = d.y > 0.0f ? Top : Bottom;
    }
    return p;
}

float ThreatIndicators::sizeFor(float distance) const {
    // The floor avoids dividing by zero when both distances are equal. With the defaults, a threat
    // at 39 has k = 21 / 42 = 0.5 and a size of 77.
    const float span = std::max(1e-3f, farDistance - nearDistance);
    const float k = std::clamp((distance - nearDistance) / span, 0.0f, 1.0f);
    return nearSize + (farSize - nearSize) * k;
}

void ThreatIndicators::lateUpdate() {
    struct Threat {
        GameObject* object;
        float distance;
    };
    std::vector<Threat> threats;
    GameManager* director = GameManager::instance.get();
    Camera* camera = Camera::main();
    if (director && camera && m_Rect) {
        const GameObject* player = director->m_Tanks.empty() ? nullptr : director->m_Tanks.front().m_Instance.get();
        const glm::vec3 from = player ? player->transform().position() : camera->transform().position();
        for (const TankManager& slot : director->m_EnemyTanks) {
            GameObject* enemy = slot.m_Instance.get();
            if (!enemy || !enemy->activeInHierarchy()) continue;
            threats.push_back({enemy, glm::length(enemy->transform().position() - from)});
        }
        // Stable, so enemies at equal distance keep their slot order and do not swap arrows.
        std::stable_sort(threats.begin(), threats.end(),
                         [](const Threat& a, const Threat& b) { return a.distance < b.distance; });
    }

    size_t used = 0;
    // Threats are gathered only when the camera and m_Rect exist, so both can be used here
    // unchecked.
    if (!threats.empty()) {
        const glm::vec2 screen = Camera::screenSize();
        const float scale = std::max(1e-3f, m_Rect->scaleFactor());
        const Camera::ScreenPoints toScreen(*camera);
        for (const Threat& threat : threats) {
            if (used >= arrows.size()) break;
            const glm::vec3 s = toScreen(threat.object->transform().position());
            const Placement p = place(glm::vec2(s.x, s.y), screen, edgeInset * scale, topInset * scale);
            if (p.onScreen) continue;
            Image* arrow = arrows[used].get();
            if (!arrow) continue;
            ++used;
            const bool keyTarget = !threat.object->compareTag("Enemy");
            const std::vector<Asset<Sprite>>& sprites = keyTarget ? keyTargetSprites : tankSprites;
            if (static_cast<size_t>(p.edge) < sprites.size()) arrow->sprite = sprites[static_cast<size_t>(p.edge)];
            arrow->color = keyTarget ? keyTargetColor : tankColor;
            if (auto* rt = arrow->getComponent<RectTransform>()) {
                // Children are anchored at the area's bottom left corner.
                rt->anchoredPosition = p.position / scale;
                rt->sizeDelta = glm::vec2(sizeFor(threat.distance));
            }
            arrow->gameObject().setActive(true);
        }
    }
    // Arrows left over from an earlier frame are hidden here, and all of them when there is no
    // director or camera, as used is then still 0.
    for (size_t i = used; i < arrows.size(); ++i)
        if (arrows[i]) arrows[i]->gameObject().setActive(false);
}

} // namespace tb
