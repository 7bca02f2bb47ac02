// The soft currency: refusals leave balance and store alone, every change is
// stored at once, and a new scene reads the stored balance.
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "monetization/MonetizationTest.h"
#include "monetization/MoneyText.h"

namespace monetization::testing {
namespace {

using Money = MonetizationTest;

TEST_F(Money, FreshInstallHasNothingAndMayBuyWhatIsFree) {
    MoneySystem* money = LevelScene().money;
    EXPECT_EQ(money->PlayerMoney(), 0);
    EXPECT_TRUE(money->IsPurchasable(0));
    EXPECT_FALSE(money->IsPurchasable(1));
    EXPECT_FALSE(prefs.HasKey(MoneySystem::PlayerMoneyPrefsId));
}

TEST_F(Money, AddAndDecrement) {
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case {
        std::optional<int> balance;  // stored before the scene starts
        char op;                     // '+' Add, '-' Decrement
        int amount;
        bool accepted;
        int after;
    };
    const Case cases[] = {
        {{}, '+', 0, false, 0},         {{}, '+', -5, false, 0},  {100, '+', 25, true, 125},
        {100, '-', 150, false, 100},    {100, '-', 100, true, 0}, {100, '-', 0, true, 100},
        {100, '-', -50, false, 100},                               // a negative price would mint money
        {kMax - 1, '+', 5, true, kMax}, {-30, '+', 10, true, 10},  // an edited file's negative balance reads
                                                                   // as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.balance.value_or(-1)) + c.op + std::to_string(c.amount));
        prefs.DeleteAll();
        if (c.balance)
            prefs.SetInt(MoneySystem::PlayerMoneyPrefsId, *c.balance);
        MoneySystem* money = LevelScene().money;
        const bool accepted = c.op == '+' ? money->Add(c.amount) : money->Decrement(c.amount);
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(money->PlayerMoney(), c.after);
        if (!c.balance && !c.accepted) {
            EXPECT_FALSE(prefs.HasKey(MoneySystem::PlayerMoneyPrefsId));
        } else {
            EXPECT_EQ(prefs.GetInt(MoneySystem::PlayerMoneyPrefsId, -1), c.after);
        }
    }
}

TEST_F(Money, NextSceneReadsTheStoredBalance) {
    MoneySystem* first = LevelScene("one").money;
    ASSERT_TRUE(first->Add(40));
    ASSERT_TRUE(first->Decrement(15));
    EXPECT_EQ(LevelScene("two").money->PlayerMoney(), 25);
}

TEST_F(Money, TextShowsTheBalanceOfTheSceneStart) {
    prefs.SetInt(MoneySystem::PlayerMoneyPrefsId, 120);
    System system = LevelScene();
    engine::Text* label = nullptr;
    {
        // Created after the container's first frame: started at once.
        engine::Entity* e = engine::Entity::Create("Money");
        label = e->AddComponent<engine::Text>();
        label->SetText("-");
        e->AddComponent<MoneyText>();
    }
    EXPECT_EQ(label->GetText(), "120");
    ASSERT_TRUE(system.money->Add(30));
    Step(2);
    EXPECT_EQ(label->GetText(), "120");
}

}  // namespace
}  // namespace monetization::testing
