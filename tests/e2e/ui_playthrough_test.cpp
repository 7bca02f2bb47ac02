// A placeholder level played headless through the template menus, drawn in
// an offscreen window: the first tap starts the level, the finish signal
// brings up the win panel two seconds later, the extra-reward advert turns
// it to its second face, collect credits the money and the next level loads.
// Screenshots of each state go to $LIMBER_UI_SHOTS when it is set (to look
// at them), otherwise into the run's data folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/app/RenderLoop.h"
#include "engine/app/Window.h"
#include "engine/core/Entity.h"
#include "engine/core/Scene.h"
#include "engine/render/Texture2D.h"
#include "engine/sdk/Sdks.h"
#include "engine/ui/RectTransform.h"
#include "framework/di/MonoDI.h"
#include "support/SceneFixture.h"
#include "ui/FinishLevelHandler.h"
#include "ui/StartMenu.h"

namespace {

namespace fs = std::filesystem;
using ui::FinishLevelHandler;
using ui::StartMenu;

class UiPlaythroughTest : public limber::testing::SceneFixture {
  protected:
    void TearDown() override {
        render_.reset();  // it hooks into the host, which goes next
        SceneFixture::TearDown();
    }

    // Starts from build index 0 (the first scene picks the game version)
    // and waits for the first level.
    void StartGame(int width, int height) {
        ASSERT_TRUE(Start({}, PlaceholderContent()));
        ASSERT_TRUE(StepUntil([&] { return SceneName() == "placeholder_level_1"; }, 600));
        engine::app::WindowOptions options;
        options.offscreen = true;
        options.width = width;
        options.height = height;
        std::string error;
        auto window = engine::app::Window::Create(options, error);
        ASSERT_NE(window, nullptr) << error;
        render_ = std::make_unique<engine::app::RenderLoop>(Host(), std::move(window));
        const char* dir = std::getenv("LIMBER_UI_SHOTS");
        shots_ = dir && *dir ? fs::path(dir) : DataDir() / "shots";
        fs::create_directories(shots_);
    }

    std::string SceneName() { return ActiveScene() ? ActiveScene()->Name() : std::string(); }

    // The first active entity of that name, or of that path below it.
    engine::Entity* Find(const std::string& name, const std::string& below = {}) {
        engine::Entity* e = ActiveScene()->FindEntity(name);
        if (e && !below.empty()) {
            engine::Transform* t = e->GetTransform().Find(below);
            e = t ? t->GetEntity() : nullptr;
        }
        EXPECT_NE(e, nullptr) << name << " " << below;
        return e;
    }
    bool Shown(const std::string& name) { return ActiveScene()->FindEntity(name) != nullptr; }

    engine::Vec2 CenterOf(engine::Entity* e) {
        return e->GetComponent<engine::RectTransform>()->ScreenRect().Center();
    }
    void TapOn(engine::Entity* e) {
        const engine::Vec2 c = CenterOf(e);
        Tap(c.x, c.y);
    }

    // Writes the next frame to `name` and returns its picture.
    std::unique_ptr<engine::Texture2D> Shot(const std::string& name) {
        const fs::path file = shots_ / name;
        render_->RequestScreenshot(file, Runtime().Time().frameCount + 1);
        Step();
        EXPECT_TRUE(render_->ScreenshotDone()) << name;
        auto picture = engine::Texture2D::LoadFile(file);
        EXPECT_TRUE(picture) << picture.error();
        return picture ? std::move(*picture) : nullptr;
    }
    // The picture's colour at a point of an element, in fractions of its
    // rectangle (clear of its caption near the edge).
    engine::Color PixelAt(const engine::Texture2D& picture, engine::Entity* e,
                          engine::Vec2 at = {0.08f, 0.5f}) {
        const engine::Rect r = e->GetComponent<engine::RectTransform>()->ScreenRect();
        return picture.GetPixel(static_cast<int>(r.x + r.width * at.x),
                                static_cast<int>(r.y + r.height * at.y));
    }

    void Finish(bool win = true) {
        FinishLevelHandler::FinishSignal s;
        s.IsWin = win;
        s.AmountOfPoints = 20;
        s.ShowPoints = true;
        framework::MonoDI::Instance()->Signals().Fire(s);
    }

    // An int of prefs.json as written: {"key": {"int": value}}; -1 when absent.
    int PrefInt(const char* key) {
        const nlohmann::json prefs = nlohmann::json::parse(ReadDataFile("prefs.json"));
        const auto it = prefs.find(key);
        return it == prefs.end() ? -1 : it->at("int").get<int>();
    }

    fs::path shots_;

  private:
    std::unique_ptr<engine::app::RenderLoop> render_;
};

TEST_F(UiPlaythroughTest, APlaceholderLevelFromTheFirstTapToTheNextLevel) {
    StartGame(540, 960);
    Step(2);
    auto start = Shot("start_menu.png");
    const engine::Ref<engine::Entity> menu = Find("StartMenuCanvas");
    ASSERT_TRUE(Shown("TapToStart")) << "the prompt shows from the second frame";
    EXPECT_FALSE(Shown("MoneyCorner"));
    EXPECT_FALSE(Shown("SettingsCorner"));

    int started = 0;
    framework::MonoDI::Instance()->Signals().Sub<StartMenu::OnStartLevel>(
        std::function<void(StartMenu::OnStartLevel)>([&](StartMenu::OnStartLevel) { ++started; }));
    Tap(270, 420);
    // The title's start effect plays first.
    ASSERT_TRUE(StepUntil([&] { return started > 0; }, 60));
    EXPECT_EQ(started, 1);
    Step();
    EXPECT_FALSE(menu->ActiveSelf());
    EXPECT_TRUE(Shown("MoneyCorner"));
    ASSERT_TRUE(Shown("SettingsCorner"));

    TapOn(Find("SettingsCorner", "Face"));
    ASSERT_TRUE(Shown("SettingsPanel"));
    auto settings = Shot("settings_open.png");
    EXPECT_GT(PixelAt(*settings, Find("VibrationRow", "On/Face")).g, 0.6f) << "the green ON switch is drawn";
    TapOn(Find("VibrationRow", "On/Face"));
    Step();
    EXPECT_EQ(PrefInt("Haptic"), 1) << "vibration off is stored as 1";
    EXPECT_TRUE(Shown("Off")) << "the switch shows OFF";
    Tap(20, 20);  // on the dim, outside the interface
    EXPECT_FALSE(Shown("SettingsPanel"));

    Finish();
    Step(110);
    EXPECT_FALSE(Shown("WinView")) << "not before two seconds";
    ASSERT_TRUE(StepUntil([&] { return Shown("WinView"); }, 20));
    EXPECT_FALSE(Shown("SettingsCorner")) << "the corners leave with the finish";
    auto before = Shot("win_before_ads.png");
    const engine::Color claim = PixelAt(*before, Find("ExtraReward", "Face"));
    EXPECT_GT(claim.r, 0.8f);
    EXPECT_LT(claim.b, 0.4f) << "the orange advert button is on top";

    TapOn(Find("ExtraReward", "Face"));
    Step(10);
    auto playing = Shot("advert_playing.png");
    const engine::Color cover = PixelAt(*playing, Find("AdvertCanvas", "AdvertPanel"), {0.5f, 0.2f});
    EXPECT_LT(cover.r + cover.g + cover.b, 0.6f) << "the advert covers the level while it plays";
    ASSERT_TRUE(StepUntil([&] { return Shown("AfterAds"); }, 400)) << "the advert pays out";
    EXPECT_FALSE(Shown("BeforeAds"));
    Shot("win_after_ads.png");

    TapOn(Find("CollectTripled", "Face"));
    ASSERT_TRUE(StepUntil([&] { return SceneName() == "placeholder_level_2"; }, 10));
    Step();
    EXPECT_EQ(PrefInt("PlayerMoney"), 1200) << "no rewards source: the default reward";
    EXPECT_EQ(PrefInt("TotalFinishedScenes"), 2);
    EXPECT_EQ(Log().Count(engine::LogLevel::Error, ""), 0);
}

TEST_F(UiPlaythroughTest, CollectShowsTheInterstitialAndLandscapeFitsTheSameMenus) {
    StartGame(960, 540);
    Step(2);
    Shot("start_menu_landscape.png");
    Tap(480, 270);
    ASSERT_TRUE(StepUntil([&] { return Shown("SettingsCorner"); }, 60));
    Finish();
    ASSERT_TRUE(StepUntil([&] { return Shown("WinView"); }, 130));
    auto win = Shot("win_landscape.png");
    // Every part of the card lies on the screen.
    for (const char* part : {"Ribbon", "Stars", "Earn", "ExtraReward"}) {
        const engine::Rect r = Find(part)->GetComponent<engine::RectTransform>()->ScreenRect();
        EXPECT_GE(r.YMin(), 0.f) << part;
        EXPECT_LE(r.YMax(), 540.f) << part;
    }
    const size_t inters = engine::sdk::Sdks::Current().journal.Of("publisher", "Interstitial.Show").size();
    TapOn(Find("Collect", "Face"));
    const auto shows = engine::sdk::Sdks::Current().journal.Of("publisher", "Interstitial.Show");
    ASSERT_EQ(shows.size(), inters + 1);
    EXPECT_EQ(shows.back().args["request"]["placement"], "NextLevel");
    ASSERT_TRUE(StepUntil([&] { return SceneName() == "placeholder_level_2"; }, 10));
    Step();
    EXPECT_EQ(PrefInt("PlayerMoney"), 1200);
}

TEST_F(UiPlaythroughTest, ALossShowsTheLosePanelAndRetryPlaysTheSameLevelAgain) {
    StartGame(540, 960);
    Tap(270, 420);
    ASSERT_TRUE(StepUntil([&] { return Shown("SettingsCorner"); }, 60));
    Finish(false);
    ASSERT_TRUE(StepUntil([&] { return Shown("LoseView"); }, 130));
    EXPECT_FALSE(Shown("WinView"));
    auto lose = Shot("lose_panel.png");
    EXPECT_GT(PixelAt(*lose, Find("Retry", "Face")).b, 0.8f) << "the blue retry button is drawn";
    const int loads = Runtime().Scenes().LoadCount();
    TapOn(Find("Retry", "Face"));
    ASSERT_TRUE(StepUntil([&] { return Runtime().Scenes().LoadCount() > loads; }, 10));
    EXPECT_EQ(SceneName(), "placeholder_level_1");
    Step();
    EXPECT_EQ(PrefInt("TotalFinishedScenes"), -1) << "a replay does not count a level";
    EXPECT_EQ(PrefInt("PlayerMoney"), -1);
}

}  // namespace
