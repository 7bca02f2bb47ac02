// Authoring screenshots of the sample level, drawn in an offscreen window:
// "Save Picture" writes the camera's picture at the asked size into the
// data folder, named by SavableManager's level and the silhouette.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/RenderLoop.h"
#include "engine/app/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "pose_v1/PoseLevelFixture.h"
#include "pose_v1/SavableManager.h"
#include "pose_v1/ScreenshotHandler.h"

namespace pose_v1 {
namespace {

namespace fs = std::filesystem;

class ScreenshotTest : public testing::PoseLevelTest {
  protected:
    void TearDown() override {
        render_.reset();  // it hooks into the host, which goes first otherwise
        PoseLevelTest::TearDown();
    }
    void Draw() {
        engine::app::WindowOptions options;
        options.offscreen = true;
        options.width = 320;
        options.height = 180;
        std::string error;
        auto window = engine::app::Window::Create(options, error);
        ASSERT_NE(window, nullptr) << error;
        render_ = std::make_unique<engine::app::RenderLoop>(Host(), std::move(window));
    }

  private:
    std::unique_ptr<engine::app::RenderLoop> render_;
};

TEST_F(ScreenshotTest, SavePictureWritesThePoseNamedByLevelAndSilhouette) {
    StartSample([](nlohmann::json& scene) {
        OverrideSystem(scene, "SavableManager", {{"levelIndex", 5}, {"screenShotSize", {200, 120}}});
    });
    Draw();
    Step();
    const fs::path folder = DataDir() / "_Project" / "Screenshots";
    const int temporaries = engine::RenderTexture::TemporaryCount();

    for (int silhouette : {1, 2}) {
        Savable().silhouetteNumber = silhouette;
        Savable().SetImage();
        EXPECT_NE(Camera().TargetTexture(), nullptr);
        Step();
        EXPECT_EQ(Camera().TargetTexture(), nullptr) << "the camera draws to the screen again";
    }
    EXPECT_EQ(engine::RenderTexture::TemporaryCount(), temporaries);
    // Level 5 gives the prefix 4; the position follows directly, a blank before the extension.
    for (const char* name : {"41 .png", "42 .png"}) {
        const auto picture = engine::Texture2D::LoadFile(folder / name);
        ASSERT_TRUE(picture) << picture.error();
        EXPECT_EQ((*picture)->Width(), 200);
        EXPECT_EQ((*picture)->Height(), 120);
        // The backdrop, not an empty image.
        EXPECT_GT((*picture)->GetPixel(100, 60).a, 0.9f);
    }

    // A second request before the camera renders replaces the first: one file.
    Savable().silhouetteNumber = 7;
    Savable().SetImage();
    Savable().silhouetteNumber = 8;
    Savable().SetImage();
    Step();
    EXPECT_FALSE(fs::exists(folder / "47 .png"));
    EXPECT_TRUE(fs::exists(folder / "48 .png"));
    EXPECT_EQ(engine::RenderTexture::TemporaryCount(), temporaries);

    // Sizes no texture can have are refused.
    Savable().screenShotSize = {0, 100};
    Savable().SetImage();
    EXPECT_EQ(Camera().TargetTexture(), nullptr);
    EXPECT_TRUE(Log().Contains("cannot be taken"));
}

}  // namespace
}  // namespace pose_v1
