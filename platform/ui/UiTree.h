#pragma once
// Walking a root canvas's elements in draw order (parents before children, children in order;
// inactive objects and their subtrees skipped), with each element's layout rectangle computed
// top-down on the way.
#include <functional>

#include "platform/ui/RectTransform.h"

namespace tb {

class Canvas;
class GameObject;

// `visit` runs for each object before its children are laid out, so widgets may move their
// children's anchors (slider fill and handle) during it.
void walkCanvas(Canvas& canvas, const std::function<void(GameObject&, const LayoutRect&)>& visit);

} // namespace tb
