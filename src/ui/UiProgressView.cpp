/*
 * Splits one progress record in two: the visibility flag switches the panel, and the whole record
 * goes on to the bar.
 */
#include "ui/UiProgressView.h"

namespace ui {

LIMBER_REFLECT_CLASS(UiProgressView, engine::Behaviour);

void UiProgressView::Reflect(engine::reflect::Registrar<UiProgressView>& r) {
    r.Field("_panel", &UiProgressView::_panel);
    r.Field("_viewBar", &UiProgressView::_viewBar);
}

void UiProgressView::SignalOnEvent(const UiProgressData& data) {
    if (_panel)
        _panel->SetActive(data.IsActiveView);
    // Runs even when the panel has just been hidden.
    if (_viewBar)
        _viewBar->UpdateData(data);
}

}  // namespace ui
