/*
 * Keeps a running average of the frame time and shows it as text. Start builds a canvas with one
 * label under this component's transform, Update feeds the average, and LateUpdate sizes the label
 * and writes the text from it.
 */
#include "utils/FrameTimeLine.h"

#include <fmt/format.h>

#include "engine/core/Entity.h"
#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

LIMBER_REFLECT_CLASS(utils::FrameTimeLine, engine::Behaviour);

namespace utils {

void FrameTimeLine::Reflect(engine::reflect::Registrar<FrameTimeLine>&) {}

std::string FrameTimeLine::Label() const {
    return fmt::format("{:.1f} ms ({:.0f} fps)", deltaTime * 1000.f, 1.f / deltaTime);
}

void FrameTimeLine::Start() {
    engine::Entity* overlay = engine::Entity::Create("FPS overlay", &GetTransform());
    engine::Canvas* canvas = overlay->AddComponent<engine::Canvas>();
    canvas->sortingOrder = 32767;  // over every other interface
    engine::Entity* line = engine::Entity::Create("FPS label", &overlay->GetTransform());
    auto* rect = line->AddComponent<engine::RectTransform>();
    // Both anchors and the pivot share the top left corner, so the size set in LateUpdate is the
    // line's full size, measured from there.
    rect->anchorMin = {0, 1};
    rect->anchorMax = {0, 1};
    rect->pivot = {0, 1};
    _label = line->AddComponent<engine::Text>();
    _label->raycastTarget = false;
    _label->color = {0, 0, 0.5f, 1};
    _label->alignment = engine::TextAnchor::UpperLeft;
}

void FrameTimeLine::Update() {
    // Moves a tenth of the way to the newest frame: an average of 10 ms and a 20 ms frame give 11
    // ms. The average starts at zero, so the first readings climb towards the real value.
    deltaTime += (engine::Time::UnscaledDeltaTime() - deltaTime) * 0.1f;
}

void FrameTimeLine::LateUpdate() {
    if (!_label)
        return;
    // The line spans the screen; its height (and font size) is 2 % of the
    // screen height in whole pixels.
    const int height = engine::Screen::Height() * 2 / 100;
    // The height is worked out in integers, multiplying first: 1080 pixels give 2160 / 100 = 21.
    auto* rect = _label->GetEntity()->GetComponent<engine::RectTransform>();
    rect->sizeDelta = {static_cast<float>(engine::Screen::Width()), static_cast<float>(height)};
    _label->fontSize = height;
    _label->SetText(Label());
}

}  // namespace utils
