/*
 * Computes where an element lies by walking down from its canvas. Each step feeds the parent's
 * rectangle to LayoutIn, and for screen positions also composes the scale through MatrixIn.
 * Nothing is cached: every query collects the chain of entities again, so changed anchors or
 * scales show up in the next call.
 */
#include "engine/ui/RectTransform.h"

#include <vector>

#include "engine/core/Entity.h"
#include "engine/ui/Canvas.h"

namespace engine {

LIMBER_REFLECT_CLASS(RectTransform, void);

void RectTransform::Reflect(reflect::Registrar<RectTransform>& r) {
    r.Field("anchorMin", &RectTransform::anchorMin);
    r.Field("anchorMax", &RectTransform::anchorMax);
    r.Field("pivot", &RectTransform::pivot);
    r.Field("anchoredPosition", &RectTransform::anchoredPosition);
    r.Field("sizeDelta", &RectTransform::sizeDelta);
}

// With the default anchors, pivot and size in a parent of 800 x 600 at the origin, the anchor box
// is the point (400, 300), and the result starts at (350, 250) and is 100 x 100. With anchors 0
// and 1, a sizeDelta of -20 gives a width of 780. The size is not clamped and can turn negative.
Rect RectTransform::LayoutIn(const Rect& parent) const {
    const Vec2 boxMin = parent.Min() + parent.Size() * anchorMin;
    const Vec2 boxMax = parent.Min() + parent.Size() * anchorMax;
    const Vec2 size = (boxMax - boxMin) + sizeDelta;
    const Vec2 pivotAt = boxMin + (boxMax - boxMin) * pivot + anchoredPosition;
    const Vec2 min = pivotAt - size * pivot;
    return {min.x, min.y, size.x, size.y};
}

UiMatrix RectTransform::MatrixIn(const Rect& layout, const UiMatrix& parent) const {
    const Vec3 s = GetTransform().LocalScale();
    if (s.x == 1.f && s.y == 1.f)
        return parent;
    const Vec2 p = layout.Min() + layout.Size() * pivot;
    // parent * translate(p) * scale(s) * translate(-p), column-major.
    UiMatrix local(1.f);
    local[0][0] = s.x;
    local[1][1] = s.y;
    // This offset keeps the pivot in place: for p.x = 100 and scale 2 it is -100, and 100 * 2 -
    // 100 is 100 again.
    local[2][0] = p.x - s.x * p.x;
    local[2][1] = p.y - s.y * p.y;
    // The element's own scale applies first, then those of its ancestors.
    return parent * local;
}

Canvas* RectTransform::GetCanvas() const {
    return GetComponentInParent<Canvas>();
}

namespace {
// The chain from the element up to (not including) its canvas's entity.
std::vector<const Entity*> ChainToCanvas(const Entity* e, const Entity* canvasEntity) {
    // The element comes first and the outermost ancestor last. The chain is empty when the element
    // is the canvas's own entity, and its rectangle is then the canvas's.
    std::vector<const Entity*> chain;
    for (const Entity* cur = e; cur && cur != canvasEntity;) {
        chain.push_back(cur);
        const Transform* parent = cur->GetTransform().Parent();
        cur = parent ? parent->GetEntity() : nullptr;
    }
    return chain;
}
}  // namespace

Rect RectTransform::CanvasRect() const {
    const Canvas* canvas = GetCanvas();
    // With no canvas the parent is an empty rectangle, so the anchors add nothing and the size is
    // just sizeDelta.
    if (!canvas)
        return LayoutIn(Rect(0, 0, 0, 0));
    Rect rect = canvas->CanvasRect();
    const auto chain = ChainToCanvas(GetEntity(), canvas->GetEntity());
    // Walked backwards, because each layout needs its parent's finished rectangle. Entities
    // without a RectTransform pass the rectangle on unchanged.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (const auto* rt = (*it)->GetComponent<RectTransform>())
            rect = rt->LayoutIn(rect);
    }
    return rect;
}

Rect RectTransform::ScreenRect() const {
    const Canvas* canvas = GetCanvas();
    if (!canvas)
        return LayoutIn(Rect(0, 0, 0, 0));
    UiFrame frame{canvas->CanvasRect(), UiMatrix(1.f), canvas->ScaleFactor()};
    const auto chain = ChainToCanvas(GetEntity(), canvas->GetEntity());
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (const auto* rt = (*it)->GetComponent<RectTransform>()) {
            frame.rect = rt->LayoutIn(frame.rect);
            // Must follow the layout step, since the pivot is taken from the element's own
            // rectangle, not its parent's.
            frame.toCanvas = rt->MatrixIn(frame.rect, frame.toCanvas);
        }
    }
    return frame.PixelRect();
}

}  // namespace engine
