/*
 * Connects two button methods and a per-frame refresh to the injected MoneySystem. The buttons
 * only change the balance; Update reads it back, so the label and button need no change notice.
 * Without a MoneySystem all three do nothing.
 */
#include "monetization/samples/MoneyExample.h"

#include <fmt/format.h>

#include "monetization/MoneySystem.h"

namespace monetization::samples {

LIMBER_REFLECT_CLASS(MoneyExample, framework::InjectedMono);

namespace {
constexpr int kEarn = 10;
// Serves as both the price and the button's threshold, so the two cannot drift apart.
constexpr int kSpend = 20;
}  // namespace

void MoneyExample::Reflect(engine::reflect::Registrar<MoneyExample>& r) {
    r.In("_moneySystem", &MoneyExample::_moneySystem);
    r.Field("MoneyText", &MoneyExample::MoneyText);
    r.Field("Decrement", &MoneyExample::Decrement);
    r.Method("OnIncrepemtnWith10", &MoneyExample::OnIncrepemtnWith10);
    r.Method("OnDecrementWith20", &MoneyExample::OnDecrementWith20);
}

void MoneyExample::OnIncrepemtnWith10() {
    if (_moneySystem)
        _moneySystem->Add(kEarn);
}

void MoneyExample::OnDecrementWith20() {
    // Refused (nothing spent) below 20.
    if (_moneySystem)
        _moneySystem->Decrement(kSpend);
}

void MoneyExample::Update() {
    if (!_moneySystem)
        return;
    const int money = _moneySystem->PlayerMoney();
    // Label and button are checked separately, so either can be left out.
    if (MoneyText)
        MoneyText->SetText(fmt::format("{}", money));
    // At 19 the button is disabled, at 20 enabled.
    if (Decrement)
        Decrement->interactable = money >= kSpend;
}

}  // namespace monetization::samples
