#pragma once
// Sample: buttons that add and spend soft currency. Every frame the label
// shows the balance and the spend button is clickable exactly when 20 can
// be spent. It lives beside the money service it shows, since the framework
// knows no game module.
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/di/InjectedMono.h"

namespace monetization {

class MoneySystem;

namespace samples {

class MoneyExample : public framework::InjectedMono {
  public:
    engine::Ref<engine::Text> MoneyText;
    engine::Ref<engine::Button> Decrement;

    // Buttons.
    void OnIncrepemtnWith10();
    void OnDecrementWith20();

    void Update() override;

    static void Reflect(engine::reflect::Registrar<MoneyExample>& r);

  private:
    engine::Ref<MoneySystem> _moneySystem;
};

}  // namespace samples
}  // namespace monetization
