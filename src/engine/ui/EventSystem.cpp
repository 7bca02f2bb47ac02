/*
 * Turns pointer edges into button presses and clicks. RaycastAll gathers the graphics under a
 * point, top-most first, by walking the canvases from CanvasesTopFirst; ButtonFor climbs from the
 * first hit to a button. Process remembers that button in pressed_ between the press and the
 * release, which may come frames later.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

EventSystem& EventSystem::Current() {
    return EngineContext::Require().Get<EventSystem>();
}

std::vector<Canvas*> EventSystem::CanvasesTopFirst() {
    std::vector<Canvas*> canvases;
    for (Canvas* c : Canvas::RootCanvases()) {
        if (c->DrawsOnScreen())
            canvases.push_back(c);
    }
    // Drawing order is: camera canvases with their cameras (by camera
    // depth), then overlays, each group by sorting order. Top first is the reverse.
    auto drawKey = [](const Canvas* c) {
        const Camera* cam = c->TargetCamera();
        // Tuples compare left to right: an overlay of order 0 gives (1, 0, 0) and beats a camera
        // canvas at (0, 5, 9), whatever its depth or order.
        return std::make_tuple(cam ? 0 : 1, cam ? cam->depth : 0.f, c->sortingOrder);
    };
    std::stable_sort(canvases.begin(), canvases.end(),
                     [&](const Canvas* a, const Canvas* b) { return drawKey(a) < drawKey(b); });
    // Among equal keys, the canvas that RootCanvases lists later ends up first.
    std::reverse(canvases.begin(), canvases.end());
    return canvases;
}

std::vector<Graphic*> EventSystem::RaycastAll(Vec2 p) const {
    std::vector<Graphic*> hits;
    for (Canvas* canvas : CanvasesTopFirst()) {
        std::vector<Graphic*> inCanvas;
        canvas->Walk([&](Entity& e, const UiFrame& frame) {
            for (const auto& c : e.Components()) {
                auto* g = dynamic_cast<Graphic*>(c.get());
                if (g && g->raycastTarget && g->IsActiveAndEnabled() && frame.PixelRect().Contains(p))
                    inCanvas.push_back(g);
            }
        });
        // Walk visits in drawing order, so reading backwards puts the graphic drawn last first.
        hits.insert(hits.end(), inCanvas.rbegin(), inCanvas.rend());
    }
    return hits;
}

bool EventSystem::IsPointerOverGameObject() const {
    return IsPointerOver(Input::Current().PointerPosition());
}

namespace {
// The button that handles a press on `hit`: on its entity or an ancestor.
Button* ButtonFor(Graphic* hit) {
    if (!hit)
        return nullptr;
    for (Transform* t = &hit->GetTransform(); t; t = t->Parent()) {
        Entity* e = t->GetEntity();
        if (auto* b = e->GetComponent<Button>(); b && b->IsActiveAndEnabled())
            return b;
        // Tested after the button, so a button on the canvas entity itself still counts, but the
        // climb does not leave the canvas.
        if (e->GetComponent<Canvas>())
            break;
    }
    return nullptr;
}
}  // namespace

void EventSystem::Process(const InputState& input) {
    const Vec2 p = input.PointerPosition();
    if (input.PointerDown()) {
        // A press whose release never arrived would otherwise leave its button showing pressed.
        if (Button* old = pressed_.Get())
            old->SetPressed(false);
        const std::vector<Graphic*> hits = RaycastAll(p);
        Button* b = ButtonFor(hits.empty() ? nullptr : hits.front());
        // A button that is not interactable leaves pressed_ empty, yet still takes the press:
        // buttons further down the hit list are not tried.
        pressed_ = Ref<Button>(b && b->IsInteractable() ? b : nullptr);
        if (Button* pressed = pressed_.Get())
            pressed->SetPressed(true);
    }
    // Handled after the press, so a press and release within one frame still click.
    if (input.PointerUp()) {
        Button* pressed = pressed_.Get();
        // Cleared before Click, so code run by the click already sees no pressed button.
        pressed_.Reset();
        if (pressed) {
            pressed->SetPressed(false);
            const std::vector<Graphic*> hits = RaycastAll(p);
            if (ButtonFor(hits.empty() ? nullptr : hits.front()) == pressed)
                pressed->Click();
        }
    }
}

void EventSystem::Reset() {
    if (Button* b = pressed_.Get())
        b->SetPressed(false);
    pressed_.Reset();
}

}  // namespace engine
