/*
 * Keeps the balance in memory and in the preferences in step. Awake loads it; Add and Decrement
 * check the amount and then go through SetPlayerMoney, which clamps and stores.
 */
#include "monetization/MoneySystem.h"

#include <algorithm>
#include <limits>

#include "engine/prefs/Prefs.h"

namespace monetization {

LIMBER_REFLECT_CLASS(MoneySystem, engine::Behaviour);

void MoneySystem::Reflect(engine::reflect::Registrar<MoneySystem>&) {}

void MoneySystem::Awake() {
    // The balance is never negative; an edited file's negative value reads as 0.
    _playerMoney = std::max(0, engine::Prefs::Current().GetInt(PlayerMoneyPrefsId, 0));
}

void MoneySystem::SetPlayerMoney(long long value) {
    const int v = static_cast<int>(std::clamp<long long>(value, 0, std::numeric_limits<int>::max()));
    _playerMoney = v;
    engine::Prefs::Current().SetInt(PlayerMoneyPrefsId, v);
}

bool MoneySystem::Add(int money) {
    if (money <= 0)
        return false;
    // Widened before adding, so the sum cannot overflow: 2147483640 plus 10 reaches the clamp as
    // 2147483650 and is stored as 2147483647.
    SetPlayerMoney(static_cast<long long>(PlayerMoney()) + money);
    return true;
}

bool MoneySystem::Decrement(int money) {
    // An amount of 0 passes and returns true, unlike in Add.
    if (money < 0 || PlayerMoney() < money)
        return false;
    SetPlayerMoney(static_cast<long long>(PlayerMoney()) - money);
    return true;
}

}  // namespace monetization
