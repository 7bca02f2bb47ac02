#pragma once
// Placement of a user-interface element inside its parent's rectangle, in
// canvas units (screen pixels divided by the canvas scale factor), y up.
//
// The anchors are two points in the parent rectangle, each in 0..1 of it;
// the element's rectangle is the anchor box grown by sizeDelta, and its
// pivot (0..1 of the element) sits at anchoredPosition from the point of
// the anchor box the pivot names. The entity's Transform scale (x, y)
// scales the element and its children about the pivot; the Transform's
// position and rotation are not used for layout.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Rect.h"

namespace engine {

class Canvas;

// Maps an element's layout coordinates to canvas units (scales of the
// element and its ancestors applied about their pivots).
using UiMatrix = glm::mat3;

class RectTransform final : public Component {
  public:
    bool IsBuiltIn() const override { return true; }

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    // The element's rectangle for a parent rectangle `parent`.
    Rect LayoutIn(const Rect& parent) const;
    // The scale about the pivot, composed onto the parent's matrix.
    UiMatrix MatrixIn(const Rect& layout, const UiMatrix& parent) const;

    // The canvas this element is drawn on (the nearest one above or on it).
    Canvas* GetCanvas() const;
    // The layout rectangle in canvas units, scales not applied.
    Rect CanvasRect() const;
    // The rectangle in screen pixels, origin bottom left, scales applied.
    Rect ScreenRect() const;

    static void Reflect(reflect::Registrar<RectTransform>& r);
};

// Applies an element matrix to a point.
inline Vec2 ApplyUiMatrix(const UiMatrix& m, Vec2 p) {
    const glm::vec3 r = m * glm::vec3(p, 1.f);
    return {r.x, r.y};
}

}  // namespace engine
