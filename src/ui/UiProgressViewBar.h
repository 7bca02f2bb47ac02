#pragma once
// The bar of the level progress panel: the filled part's width follows the
// progress, and the level numbers stand at its two ends. The full width is
// measured once, when the bar is created, from the filled part as laid out
// then: author it full. The filled part is sized through its size delta, so
// its horizontal anchors must meet (a left-anchored bar).
#include "engine/core/Behaviour.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/UiProgressData.h"

namespace ui {

class UiProgressViewBar : public engine::Behaviour {
  public:
    void Awake() override;
    // Keeps the bar's height and whatever was set before; the panel's
    // visibility flag is not the bar's business.
    void UpdateData(const UiProgressData& data);

    float TotalBarLength() const { return _totalBarLength; }

    static void Reflect(engine::reflect::Registrar<UiProgressViewBar>& r);

  private:
    engine::Ref<engine::Text> _currentLevelText;
    engine::Ref<engine::Text> _nextLevelText;
    engine::Ref<engine::RectTransform> _bar;
    float _totalBarLength = 0.f;
};

}  // namespace ui
