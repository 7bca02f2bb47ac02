/*
 * Switches a single entity, `_root`, from the start hook and from two signal handlers that Reflect
 * registers. The component's own entity is not switched here, and with `_root` unset each handler
 * does nothing.
 */
#include "ui/MoneyView.h"

namespace ui {

LIMBER_REFLECT_CLASS(MoneyView, framework::InjectedMono);

void MoneyView::Reflect(engine::reflect::Registrar<MoneyView>& r) {
    r.Field("_root", &MoneyView::_root);
    r.Sub("OnStart", &MoneyView::OnStart);
    r.Sub("OnFinishLevel", &MoneyView::OnFinishLevel);
}

void MoneyView::OnSyncStart() {
    if (_root)
        _root->SetActive(false);
}

void MoneyView::OnStart(StartMenu::OnStartLevel) {
    if (_root)
        _root->SetActive(true);
}

void MoneyView::OnFinishLevel(FinishLevelHandler::FinishSignal) {
    if (_root)
        _root->SetActive(false);
}

}  // namespace ui
