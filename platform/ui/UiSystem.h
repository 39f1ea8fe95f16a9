#pragma once
// The UI service of a run: after every frame's late steps it brings the canvases' layouts up to
// date (laying out again only what changed since the last pass: see CanvasLayout), hands widget
// state to their graphics (button tints, toggle check marks, slider fills) and, when drawing is on,
// fills the draw list that the renderer draws: one batch per root canvas, in sortingOrder; screen
// batches in pixels (origin top left), world batches in canvas units placed by a model matrix.
// Headless runs leave drawing off: then nothing is laid out at the end of a frame, only when
// something reads the UI (a hit test, an element's rectangle, the scene dump), and at most once
// between two frames; what a reader gets is what a pass at the end of the frame would have left
// (an inactive element keeps the place it was last given while active, as ever).
//
// The program: runtime.addSystem(&ui); each frame Screen::setSize(window size),
// ui.setViewCamera(camera pose) for world canvases, and after runtime.frame() hands drawList() to
// the renderer. Pointer input goes to events().
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/RuntimeSystem.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiDrawList.h"

namespace tb {

class Canvas;
class GameObject;
class Selectable;

class UiSystem : public RuntimeSystem {
public:
    UiSystem();
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    EventSystem& events() { return events_; }

    void setDrawing(bool on) { drawing_ = on; }
    bool drawing() const { return drawing_; }
    const UiDrawList& drawList() const { return drawList_; }

    // The camera that world canvases turn to face.
    void setViewCamera(const glm::vec3& position, const glm::quat& rotation);
    // Optional: the camera's view-projection, so world-canvas elements report screen rectangles.
    void setViewProjection(const glm::mat4& viewProjection);

    // Brings every canvas's layout up to date and applies widget state; builds the draw list if asked.
    void update(bool buildDrawList);
    // Lays out (without drawing) if nothing has since the last frame ended.
    void refresh();
    // Hands toggles and sliders their state if that has not happened since the last frame ended:
    // what element rectangles and hit tests depend on (the rest of a layout pass only places the
    // elements' transforms, which the scene dump shows).
    void refreshWidgets();
    // The UI system of this run, if any: readers of layout ask it to refresh first.
    static UiSystem* current();

    void afterLateUpdate(float dt) override;
    void sceneUnloading() override { events_.cancelAll(); }

private:
    void buildCanvas(Canvas& canvas, bool draw);
    void emitText(GameObject& object, const LayoutRect& rect, UiBatch& batch, bool world, float scale);

    EventSystem events_;
    UiDrawList drawList_;
    bool drawing_ = false;
    bool stale_ = false;        // a frame has ended since the last layout
    bool widgetsStale_ = false; // ... since toggles and sliders were last brought up to date
    UiSystem* previous_ = nullptr;
    std::vector<Selectable*> widgetScratch_;
};

// Registers every UI component type that scene files may name.
void registerUiComponents();

} // namespace tb
