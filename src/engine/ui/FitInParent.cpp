/*
 * Shrinks an element about its pivot until it and its descendants fit the parent rectangle less
 * the margin. On each LateUpdate it finds the parent rectangle, grows an extent over the active
 * descendants, asks ScaleFor for the factor, and writes that to the Transform.
 */
#include "engine/ui/FitInParent.h"

#include <algorithm>
#include <limits>

#include "engine/core/Entity.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

LIMBER_REFLECT_CLASS(FitInParent, engine::Behaviour);

void FitInParent::Reflect(reflect::Registrar<FitInParent>& r) {
    r.Field("margin", &FitInParent::margin);
}

namespace {

Rect Union(const Rect& a, const Rect& b) {
    return Rect::MinMax({std::min(a.XMin(), b.XMin()), std::min(a.YMin(), b.YMin())},
                        {std::max(a.XMax(), b.XMax()), std::max(a.YMax(), b.YMax())});
}

// The layout rectangles of the active descendants below `t`, laid out in
// `rect` (their own scales left out: they draw inside what they scale).
void GrowByDescendants(const Transform& t, const Rect& rect, Rect& extent) {
    for (const Transform* child : t.Children()) {
        const Entity* e = child->GetEntity();
        if (!e || !e->ActiveSelf())
            continue;
        // An entity without a RectTransform adds nothing itself but passes the enclosing rectangle
        // on to its children.
        Rect childRect = rect;
        if (const auto* rt = e->GetComponent<RectTransform>()) {
            childRect = rt->LayoutIn(rect);
            extent = Union(extent, childRect);
        }
        GrowByDescendants(*child, childRect, extent);
    }
}

}  // namespace

float FitInParent::ScaleFor(const Rect& parent, const Rect& extent, Vec2 pivot) const {
    const float m = std::max(margin, 0.f);
    float s = 1.f;
    // Each side of the extent moves towards the pivot as it is scaled; the
    // side must end inside the parent's edge less the margin.
    auto limit = [&](float reach, float room) {
        // With the pivot at 200, an extent edge at 420 and a parent edge at 400 less 24, reach is
        // 220 and room 176, so s drops to 0.8. The smallest result of the four sides wins. A side
        // practically on the pivot is skipped, which avoids dividing by zero.
        if (reach > 1e-4f)
            s = std::min(s, std::max(room, 0.f) / reach);
    };
    limit(extent.XMax() - pivot.x, parent.XMax() - m - pivot.x);
    limit(pivot.x - extent.XMin(), pivot.x - (parent.XMin() + m));
    limit(extent.YMax() - pivot.y, parent.YMax() - m - pivot.y);
    limit(pivot.y - extent.YMin(), pivot.y - (parent.YMin() + m));
    // With no room at all the limit is 0; the floor keeps the scale above zero.
    return std::max(s, 0.01f);
}

void FitInParent::LateUpdate() {
    auto* rt = GetComponent<RectTransform>();
    if (!rt)
        return;
    Transform& transform = GetEntity()->GetTransform();
    const Transform* parentTransform = transform.Parent();
    const RectTransform* parentRect =
        parentTransform ? parentTransform->GetEntity()->GetComponent<RectTransform>() : nullptr;
    Rect parent;
    // Without a RectTransform on the parent the element is measured against its canvas, and with
    // neither its scale stays as it is.
    if (parentRect)
        parent = parentRect->CanvasRect();
    else if (const Canvas* canvas = rt->GetCanvas())
        parent = canvas->CanvasRect();
    else
        return;
    const Rect rect = rt->LayoutIn(parent);
    Rect extent = rect;
    GrowByDescendants(transform, rect, extent);
    const Vec2 pivot{rect.x + rt->pivot.x * rect.width, rect.y + rt->pivot.y * rect.height};
    const float s = ScaleFor(parent, extent, pivot);
    const Vec3 scale = transform.LocalScale();
    // Written only on a change; z keeps its value.
    if (scale.x != s || scale.y != s)
        transform.SetLocalScale({s, s, scale.z});
}

}  // namespace engine
