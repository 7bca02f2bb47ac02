// The money sample in its sample scene, played headless.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Entity.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "monetization/MoneySystem.h"
#include "support/SceneFixture.h"

namespace {

class SamplesTest : public limber::testing::SceneFixture {
  protected:
    // A missing entity is recorded as a failure and returned as null. EXPECT is used because a
    // gtest ASSERT cannot stand in a function that returns a value.
    engine::Entity* Find(const std::string& name) {
        engine::Entity* e = ActiveScene() ? ActiveScene()->FindEntity(name) : nullptr;
        EXPECT_NE(e, nullptr) << name;
        return e;
    }
};

TEST_F(SamplesTest, SpendingNeedsTwentyAndTheButtonSaysSo) {
    ASSERT_TRUE(Start("scenes/samples/money.json"));
    auto* money = ActiveScene()->FindEntity("System")->GetComponent<monetization::MoneySystem>();
    ASSERT_NE(money, nullptr);
    engine::Entity* earn = Find("Earn")->GetTransform().Find("Face")->GetEntity();
    engine::Entity* spend = Find("Spend")->GetTransform().Find("Face")->GetEntity();
    // The button spans the spend face and its lip, so both grey out together.
    auto* spendButton = Find("Spend")->GetComponent<engine::Button>();
    ASSERT_NE(spendButton, nullptr);
    // Taps the centre of the entity's rectangle on screen, then runs a frame so the click and the
    // label's update are done before the checks.
    const auto tap = [&](engine::Entity* e) {
        const engine::Vec2 c = e->GetComponent<engine::RectTransform>()->ScreenRect().Center();
        Tap(c.x, c.y);
        Step();
    };
    const auto balance = [&] { return Find("Balance")->GetComponent<engine::Text>()->GetText(); };

    // One short of the price of 20, the highest balance at which spending must still be refused.
    money->Add(19);
    Step();
    EXPECT_EQ(balance(), "19");
    EXPECT_FALSE(spendButton->interactable);
    EXPECT_TRUE(spend->GetComponent<engine::Image>()->GreyedOut());
    tap(spend);
    EXPECT_EQ(money->PlayerMoney(), 19) << "19 cannot pay 20";

    // Earning adds 10, so 19 becomes 29 and the button wakes up. Spending 20 then leaves 9.
    tap(earn);
    EXPECT_EQ(money->PlayerMoney(), 29);
    EXPECT_EQ(balance(), "29");
    EXPECT_TRUE(spendButton->interactable);
    EXPECT_FALSE(spend->GetComponent<engine::Image>()->GreyedOut());
    tap(spend);
    EXPECT_EQ(money->PlayerMoney(), 9);
    EXPECT_EQ(balance(), "9");
}

}  // namespace
