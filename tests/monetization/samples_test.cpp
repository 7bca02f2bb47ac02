// The money sample in its sample scene, played headless.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Entity.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "monetization/MoneySystem.h"
#include "support/SceneFixture.h"

namespace {

class SamplesTest : public limber::testing::SceneFixture {
  protected:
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
    const auto tap = [&](engine::Entity* e) {
        const engine::Vec2 c = e->GetComponent<engine::RectTransform>()->ScreenRect().Center();
        Tap(c.x, c.y);
        Step();
    };
    const auto balance = [&] { return Find("Balance")->GetComponent<engine::Text>()->GetText(); };

    money->Add(19);
    Step();
    EXPECT_EQ(balance(), "19");
    EXPECT_FALSE(spend->GetComponent<engine::Button>()->interactable);
    tap(spend);
    EXPECT_EQ(money->PlayerMoney(), 19) << "19 cannot pay 20";

    tap(earn);
    EXPECT_EQ(money->PlayerMoney(), 29);
    EXPECT_EQ(balance(), "29");
    EXPECT_TRUE(spend->GetComponent<engine::Button>()->interactable);
    tap(spend);
    EXPECT_EQ(money->PlayerMoney(), 9);
    EXPECT_EQ(balance(), "9");
}

}  // namespace
