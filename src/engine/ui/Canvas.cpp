/*
 * Works out how many units a canvas spans on the screen or camera it draws to, and walks its
 * entities in drawing order. PixelSize picks camera or screen pixels, ScaleFactor derives units
 * from them, and CanvasRect divides one by the other. Walk starts from that rectangle and hands a
 * frame down the hierarchy, where a RectTransform replaces it for its own subtree. OnEnable and
 * OnDisable keep a shared list of enabled canvases, from which RootCanvases picks those without a
 * canvas above them.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Entity.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

namespace engine {

LIMBER_REFLECT_CLASS(Canvas, engine::Behaviour);

const std::vector<std::pair<std::string, int>>* reflect::EnumNames<RenderMode>::Get() {
    // The numbers must stay equal to the enumerator values in the header.
    static const std::vector<std::pair<std::string, int>> names = {{"ScreenSpaceOverlay", 0},
                                                                   {"ScreenSpaceCamera", 1}};
    return &names;
}

void Canvas::Reflect(reflect::Registrar<Canvas>& r) {
    r.Field("renderMode", &Canvas::renderMode);
    r.Field("worldCamera", &Canvas::worldCamera_);
    r.Field("sortingOrder", &Canvas::sortingOrder);
    r.Field("referenceResolution", &Canvas::referenceResolution);
    r.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    r.Field("scaleFactor", &Canvas::scaleFactor);
}

Rect UiFrame::PixelRect() const {
    const Vec2 a = ToPixels(rect.Min()), b = ToPixels(rect.Max());
    // A mirroring matrix can swap the corners, so min and max put them back in order: (30, 0) and
    // (10, 5) give (10, 0) to (30, 5).
    return Rect::MinMax(glm::min(a, b), glm::max(a, b));
}

namespace {
std::vector<Canvas*>& EnabledCanvases() {
    // Holds raw pointers it does not own, so a canvas has to leave through OnDisable before it is
    // destroyed.
    static std::vector<Canvas*> canvases;
    return canvases;
}
}  // namespace

void Canvas::OnEnable() {
    auto& list = EnabledCanvases();
    // A second entry would make RootCanvases return the canvas twice.
    if (std::find(list.begin(), list.end(), this) == list.end())
        list.push_back(this);
}

void Canvas::OnDisable() {
    std::erase(EnabledCanvases(), this);
}

std::vector<Canvas*> Canvas::RootCanvases() {
    std::vector<Canvas*> out;
    for (Canvas* c : EnabledCanvases()) {
        if (!c->IsActiveAndEnabled())
            continue;
        // The search begins at the parent, so the canvas cannot find itself and count as nested.
        const Transform* parent = c->GetTransform().Parent();
        if (parent && parent->GetEntity()->GetComponentInParent<Canvas>())
            continue;
        out.push_back(c);
    }
    return out;
}

void Canvas::SetWorldCamera(Camera* camera) {
    worldCamera_ = Ref<Camera>(camera);
}

Camera* Canvas::TargetCamera() const {
    if (renderMode != RenderMode::ScreenSpaceCamera)
        return nullptr;
    Camera* c = worldCamera_.Get();
    // An inactive camera counts as none, so PixelSize falls back to the screen and DrawsOnScreen
    // turns true.
    return c && c->IsActiveAndEnabled() ? c : nullptr;
}

bool Canvas::DrawsOnScreen() const {
    const Camera* c = TargetCamera();
    return !c || !c->TargetTexture();
}

Vec2 Canvas::PixelSize() const {
    if (const Camera* c = TargetCamera())
        return {static_cast<float>(c->PixelWidth()), static_cast<float>(c->PixelHeight())};
    return {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

float Canvas::ScaleFactor() const {
    if (referenceResolution.x > 0 && referenceResolution.y > 0) {
        const Vec2 px = PixelSize();
        // Blending logarithms makes doubling and halving cancel out: 2000 x 500 pixels on a 1000 x
        // 1000 reference give 1 and -1, which at a match of 0.5 blend to 0, a factor of 1. A plain
        // average of 2 and 0.5 would give 1.25.
        const float logW = std::log2(px.x / referenceResolution.x);
        const float logH = std::log2(px.y / referenceResolution.y);
        return std::exp2(math::LerpUnclamped(logW, logH, math::Clamp01(matchWidthOrHeight)));
    }
    // Zero or less becomes 1, because CanvasRect divides by this result.
    return scaleFactor > 0 ? scaleFactor : 1.f;
}

Rect Canvas::CanvasRect() const {
    const Vec2 size = PixelSize() / ScaleFactor();
    return {0, 0, size.x, size.y};
}

namespace {
void WalkEntity(Entity& e, UiFrame frame, const std::function<void(Entity&, const UiFrame&)>& visit) {
    // ActiveSelf is enough here: Walk has checked the root's ancestors, and the recursion does not
    // go below an inactive entity.
    if (!e.ActiveSelf())
        return;
    if (const auto* rt = e.GetComponent<RectTransform>()) {
        // The matrix is built from the new rectangle, so the layout must come first. The frame is
        // this call's own copy, so siblings still start from their parent's frame; without a
        // RectTransform it passes on unchanged.
        frame.rect = rt->LayoutIn(frame.rect);
        frame.toCanvas = rt->MatrixIn(frame.rect, frame.toCanvas);
    }
    visit(e, frame);
    for (Transform* child : e.GetTransform().Children())
        WalkEntity(*child->GetEntity(), frame, visit);
}
}  // namespace

void Canvas::Walk(const std::function<void(Entity&, const UiFrame&)>& visit) const {
    Entity* root = GetEntity();
    if (!root || !root->ActiveInHierarchy())
        return;
    // The canvas fills its screen; its own RectTransform, if any, is ignored.
    const UiFrame frame{CanvasRect(), UiMatrix(1.f), ScaleFactor()};
    visit(*root, frame);
    for (Transform* child : root->GetTransform().Children())
        WalkEntity(*child->GetEntity(), frame, visit);
}

}  // namespace engine
