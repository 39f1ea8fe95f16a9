#include "platform/ui/UiTree.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"

namespace tb {
namespace {

void walk(GameObject& object, const LayoutRect& rect,
          const std::function<void(GameObject&, const LayoutRect&)>& visit) {
    visit(object, rect);
    // Copied: a visit may not re-parent, but a widget callback run from it could.
    std::vector<Transform*> children = object.transform().children();
    for (Transform* child : children) {
        GameObject& c = child->gameObject();
        if (!c.activeSelf()) continue;
        auto* rt = c.getComponent<RectTransform>();
        walk(c, rt ? rt->rectIn(rect) : rect, visit);
    }
}

} // namespace

void walkCanvas(Canvas& canvas, const std::function<void(GameObject&, const LayoutRect&)>& visit) {
    if (!canvas.gameObject().activeInHierarchy()) return;
    walk(canvas.gameObject(), canvas.rootRect(), visit);
}

} // namespace tb
