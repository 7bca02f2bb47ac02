/*
 * Turns progress data into a bar width and two level labels, each target being optional. Awake has
 * to measure the full width before UpdateData runs, since the length is 0 until then and the bar
 * would get no width.
 */
#include "ui/UiProgressViewBar.h"

#include <fmt/format.h>

#include "engine/core/Entity.h"
#include "engine/core/Log.h"

namespace ui {

LIMBER_REFLECT_CLASS(UiProgressViewBar, engine::Behaviour);

void UiProgressViewBar::Reflect(engine::reflect::Registrar<UiProgressViewBar>& r) {
    r.Field("_currentLevelText", &UiProgressViewBar::_currentLevelText);
    r.Field("_nextLevelText", &UiProgressViewBar::_nextLevelText);
    r.Field("_bar", &UiProgressViewBar::_bar);
}

void UiProgressViewBar::Awake() {
    if (_bar) {
        _totalBarLength = _bar->CanvasRect().width;
    } else {
        engine::Log::Error("UiProgressViewBar on '{}' has no bar to fill", GetEntity()->Name());
    }
}

void UiProgressViewBar::UpdateData(const UiProgressData& data) {
    // A full width of 200 at progress 0.25 gives 50. Nothing is clamped here, so the caller keeps
    // the value within 0 to 1.
    if (_bar)
        _bar->sizeDelta.x = _totalBarLength * data.ProgressProc;
    if (_currentLevelText)
        _currentLevelText->SetText(fmt::format("{}", data.CurrentLevel));
    if (_nextLevelText)
        _nextLevelText->SetText(fmt::format("{}", data.NextLevel));
}

}  // namespace ui
