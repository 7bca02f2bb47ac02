// The corner buttons and the level pill of the first level, laid out on the
// screen shapes players hold, from a tall 9:21 phone to a 21:9 landscape
// window: each lies inside the screen and none covers another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/Scene.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "support/SceneFixture.h"

namespace {

class TopBarLayoutTest : public limber::testing::SceneFixture {
  protected:
    void TearDown() override {
        SceneFixture::TearDown();
        engine::Screen::SetSize(engine::Screen::DefaultWidth, engine::Screen::DefaultHeight);
    }
};

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST_F(TopBarLayoutTest, CornersAndLevelPillFitEveryScreenShapeApart) {
    struct Shape {
        int width, height;
    };
    const Shape shapes[] = {{360, 840},  {360, 800},  {360, 900},  {450, 975}, {540, 960},
                            {720, 1280}, {1280, 720}, {1600, 720}, {2100, 900}};
    const char* names[] = {"SettingsCorner", "LevelText", "MoneyCorner"};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height));
        engine::Screen::SetSize(shape.width, shape.height);
        ASSERT_TRUE(Start());
        ASSERT_TRUE(StepUntil([&] { return ActiveScene() && ActiveScene()->Name() != "first"; }, 600));
        // The level pill and the corners show once play begins.
        Tap(shape.width * 0.5f, shape.height * 0.5f);
        Step(30);
        std::vector<engine::Rect> rects;
        for (const char* name : names) {
            engine::Entity* e = ActiveScene()->FindEntity(name);
            ASSERT_NE(e, nullptr) << name;
            const engine::Rect r = e->GetComponent<engine::RectTransform>()->ScreenRect();
            EXPECT_GE(r.x, 0.f) << name;
            EXPECT_LE(r.x + r.width, static_cast<float>(shape.width)) << name;
            EXPECT_LE(r.y + r.height, static_cast<float>(shape.height)) << name;
            rects.push_back(r);
        }
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j)
                EXPECT_FALSE(Overlap(rects[i], rects[j])) << names[i] << " covers " << names[j];
        TearDown();
        SetUp();
    }
}

}  // namespace
