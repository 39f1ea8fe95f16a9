#include "platform/ui/UiTree.h"

#include <deque>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"

namespace tb {
namespace {

// One list of children per level of the walks under way (a visit may walk a canvas itself), kept
// from frame to frame so that walking allocates nothing.
std::deque<std::vector<Transform*>> g_childLists;
size_t g_depth = 0;

void walk(GameObject& object, const LayoutRect& rect,
          const std::function<void(GameObject&, const LayoutRect&)>& visit) {
    visit(object, rect);
    if (object.transform().childCount() == 0) return;
    if (g_depth == g_childLists.size()) g_childLists.emplace_back();
    // Copied: a visit may not re-parent, but a widget callback run from it could.
    std::vector<Transform*>& children = g_childLists[g_depth];
    children = object.transform().children();
    ++g_depth;
    struct Leave {
        ~Leave() { --g_depth; }
    } leave;
    for (size_t i = 0; i < children.size(); ++i) {
        GameObject& c = children[i]->gameObject();
        if (!c.activeSelf()) continue;
        auto* rt = c.getComponent<RectTransform>();
        walk(c, rt ? rt->rectIn(rect) : rect, visit);
    }
}

} // namespace

void walkCanvas(Canvas& canvas, const std::function<void(GameObject&, const LayoutRect&)>& visit) {
    if (UiSystem* ui = UiSystem::current()) ui->refreshWidgets();
    if (!canvas.gameObject().activeInHierarchy()) return;
    walk(canvas.gameObject(), canvas.rootRect(), visit);
}

} // namespace tb
