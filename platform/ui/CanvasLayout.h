#pragma once
// What the last layout pass of one root canvas left: its active elements in draw order (parents
// before children), each with its rectangle, the graphics it draws and the inputs those came from,
// and the canvas's widgets. A pass walks the tree again only when an object under the canvas was
// created, destroyed, re-parented, (de)activated or given or lost a component (the canvas object's
// GameObject::subtreeStamp: shells and effects coming and going elsewhere leave it alone); otherwise
// it compares each element's rectangle fields with the ones it was laid out from and lays out
// again only the subtrees where they differ, where a transform was moved from outside (screen
// canvases place their elements' transforms), or all of it when the canvas's own area changes (the
// screen size, its scale settings).
#include <cstdint>
#include <span>
#include <vector>

#include "platform/ui/RectTransform.h"

namespace tb {

class Canvas;
class GameObject;
class Graphic;
class Selectable;

// Counters of layout work since the program started, for tests and benchmarks.
struct UiLayoutCounts {
    std::uint64_t walks = 0;          // root canvases walked from the top (the tree gathered anew)
    std::uint64_t elementsLaidOut = 0; // element rectangles computed, by walks and by updates
    std::uint64_t textLayouts = 0;     // labels whose characters were set anew
    std::uint64_t glyphRuns = 0;       // labels whose glyph quads were made anew (glyphs looked up)
};
UiLayoutCounts& uiLayoutCounts();

class CanvasLayout {
public:
    // The rectangle fields an element was laid out from.
    struct RectInputs {
        glm::vec2 anchorMin{0.0f}, anchorMax{0.0f}, pivot{0.0f}, anchoredPosition{0.0f}, sizeDelta{0.0f};
        static RectInputs of(const RectTransform& rt) {
            return {rt.anchorMin, rt.anchorMax, rt.pivot, rt.anchoredPosition, rt.sizeDelta};
        }
        bool operator==(const RectInputs&) const = default;
    };
    struct Element {
        GameObject* object = nullptr;
        RectTransform* rectTransform = nullptr; // none: the element takes its parent's rectangle
        int parent = -1;                        // index in elements(); -1 for the canvas itself
        int end = 0;                            // one past the last element of this one's subtree
        LayoutRect rect;
        RectInputs inputs;
        std::uint32_t firstGraphic = 0, graphicCount = 0;
    };

    // Brings the layout up to date with the canvas (a root canvas), handing widgets their state on
    // the way as a pass always has: tints, check marks, slider fills (which move anchors, so before
    // the rectangles under them are read).
    void update(Canvas& canvas);
    // Brings the elements and their rectangles up to date with the tree as it stands, for readers
    // between passes (hit tests): the rectangles laying out anew would give, bit for bit, without
    // touching the scene (no widget state handed out, no transform placed; the next update does
    // that). Widgets' own layout work (UiSystem::refreshWidgets) is the caller's, as for any reader.
    void refreshRects(Canvas& canvas);
    // The next update walks the tree from the top.
    void invalidate() { structureStamp_ = 0; }

    const std::vector<Element>& elements() const { return elements_; }
    std::span<Graphic* const> graphicsOf(const Element& e) const {
        return {graphics_.data() + e.firstGraphic, e.graphicCount};
    }

private:
    // `settle`: hand widgets their state and place the elements' transforms on the way (a pass);
    // otherwise leave the scene alone and remember to place them at the next pass.
    void bringUpToDate(Canvas& canvas, bool settle);
    void walk(Canvas& canvas, bool settle);
    void add(GameObject& object, int parent, const LayoutRect& rect, bool settle);
    // Lays out elements [first, elements[first].end) again from their parents' rectangles.
    void relayOut(int first, bool settle);
    void place(const Element& e);
    static void applyWidgetState(Selectable& widget);

    std::uint64_t structureStamp_ = 0; // the canvas's subtree stamp this layout was gathered at; 0: none
    std::uint64_t placedStamp_ = 0;    // the transform stamp once every element was placed
    bool unplaced_ = false;            // rectangles were computed without placing their transforms
    bool world_ = false;
    float scale_ = 1.0f; // screen pixels per layout unit (screen canvases)
    LayoutRect root_;
    std::vector<Element> elements_;
    std::vector<Graphic*> graphics_;
    std::vector<Selectable*> widgets_;
};

} // namespace tb
