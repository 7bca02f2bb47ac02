#pragma once
// Shows the balance as a decimal number, written once when the scene starts:
// later changes in the same scene do not refresh it.
#include <string>

#include "engine/ui/Text.h"
#include "framework/di/InjectedMono.h"

namespace monetization {

class MoneySystem;

class MoneyText : public framework::InjectedMono {
  public:
    static std::string Format(int money) { return std::to_string(money); }

    static void Reflect(engine::reflect::Registrar<MoneyText>& r);

  protected:
    void OnSyncStart() override;

  private:
    engine::Ref<MoneySystem> _money;
    engine::Ref<engine::Text> _text;  // on this entity
};

}  // namespace monetization
