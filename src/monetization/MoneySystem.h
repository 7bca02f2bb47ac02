#pragma once
// The player's soft currency: one whole number, never negative, stored in
// the preferences store on every change and read back when a scene starts.
#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"

namespace monetization {

class MoneySystem : public engine::Behaviour {
  public:
    static constexpr const char* PlayerMoneyPrefsId = "PlayerMoney";

    void Awake() override;

    int PlayerMoney() const { return _playerMoney; }
    bool IsPurchasable(int price) const { return PlayerMoney() >= price; }
    // Refuses amounts of 0 or less. A sum beyond the largest int is capped.
    bool Add(int money);
    // Refuses negative amounts (they would raise the balance) and amounts
    // above the balance.
    bool Decrement(int money);

    static void Reflect(engine::reflect::Registrar<MoneySystem>& r);

  private:
    void SetPlayerMoney(long long value);

    int _playerMoney = 0;
};

}  // namespace monetization
