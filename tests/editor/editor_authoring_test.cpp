// The designer's authoring flow in the editor's window, for each game
// version, driven by scripted window events on the offscreen driver: open a
// level, pose the figure by dragging in the scene view, press the version's
// record button, save. The recording must change exactly that pose's entries
// of the data asset, and the pose itself (simulated state) must not reach
// the scene file.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "editor/EditorApp.h"
#include "editor/EditorSession.h"
#include "engine/app/Host.h"
#include "engine/app/Window.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Texture2D.h"
#include "engine/rope/Rope.h"
#include "pose_v1/SavableManager.h"
#include "rope_v2/SaveAndReadManager.h"
#include "support/SceneFixture.h"

namespace {

namespace fs = std::filesystem;
using engine::Vec2;
using engine::Vec3;
using nlohmann::json;

json ReadJson(const fs::path& file) {
    return json::parse(engine::ReadFile(file).value());
}

class EditorAuthoringTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::copy(LIMBER_CONTENT_DIR, content_, fs::copy_options::recursive);
        engine::app::WindowOptions windowOptions;
        windowOptions.offscreen = true;
        windowOptions.width = 1280;
        windowOptions.height = 720;
        std::string error;
        window_ = engine::app::Window::Create(windowOptions, error);
        ASSERT_NE(window_, nullptr) << error;
        log_ = std::make_shared<engine::MemorySink>();
        engine::Log::AddSink(log_);
    }
    void TearDown() override {
        app_.reset();
        host_.reset();
        window_.reset();
        engine::Log::RemoveSink(log_);
    }

    void Open(const std::string& scene) {
        engine::app::HostOptions options;
        options.headless = true;
        options.contentDir = content_;
        options.dataDir = dir_.Path() / "data";
        options.scene = scene;
        host_ = std::make_unique<engine::app::Host>(options);
        ASSERT_TRUE(host_->Init());
        host_->GetRuntime().Scenes().ApplyPendingLoad();
        app_ = std::make_unique<editor::EditorApp>(*host_, *window_, scene);
        sceneText_ = engine::ReadFile(content_ / scene).value();
        Frames(3);  // the panels laid out, the view's size known
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            app_->Frame();
    }
    void Push(Uint32 type, Vec2 at) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = static_cast<Sint32>(at.x);
            e.motion.y = static_cast<Sint32>(at.y);
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = static_cast<Sint32>(at.x);
            e.button.y = static_cast<Sint32>(at.y);
        }
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // Press at `from` (window pixels), move to `to` over `steps` frames, hold
    // `hold` frames, release.
    void DragInWindow(Vec2 from, Vec2 to, int steps, int hold = 2) {
        Push(SDL_MOUSEMOTION, from);
        Frames(1);
        Push(SDL_MOUSEBUTTONDOWN, from);
        Frames(1);
        for (int i = 1; i <= steps; ++i) {
            Push(SDL_MOUSEMOTION, from + (to - from) * (static_cast<float>(i) / steps));
            Frames(1);
        }
        Frames(hold);
        Push(SDL_MOUSEBUTTONUP, to);
        Frames(1);
    }
    // Where the scene view shows a world point.
    Vec2 WindowPointOf(Vec3 world) {
        engine::EngineContext::Use use(host_->Engine());
        return app_->WindowPointOf(Vec2(engine::Camera::Main()->WorldToScreenPoint(world)));
    }
    engine::Entity* Find(const std::string& path) {
        engine::Scene* scene = app_->Session().GetScene();
        const size_t slash = path.find('/');
        engine::Entity* root = scene->FindEntity(path.substr(0, slash));
        if (root && slash != std::string::npos) {
            engine::Transform* t = root->GetTransform().Find(path.substr(slash + 1));
            root = t ? t->GetEntity() : nullptr;
        }
        EXPECT_NE(root, nullptr) << path;
        return root;
    }
    template <typename T>
    T* FindComponent() {
        auto* found = static_cast<T*>(app_->Session().GetScene()->FindActive(engine::Entity::IsA<T>()));
        EXPECT_NE(found, nullptr);
        return found;
    }
    void Press(engine::Object& target, const std::string& label) {
        engine::EngineContext::Use use(host_->Engine());
        for (const auto* info = engine::reflect::TypeRegistry::Instance().ClassOf(target); info;
             info = info->Base())
            for (const engine::reflect::ButtonInfo& button : info->buttons)
                if (button.label == label) {
                    EXPECT_TRUE(app_->Session().RunButton(target, button));
                    return;
                }
        ADD_FAILURE() << "no button " << label;
    }
    // Saves, and checks the scene file kept its text (the pose is no edit)
    // and that the asset's changes all lie below `prefix`.
    void SaveAndCheck(const std::string& asset, const json& before, const std::string& prefix) {
        {
            engine::EngineContext::Use use(host_->Engine());
            ASSERT_TRUE(app_->Session().Save());
        }
        EXPECT_EQ(engine::ReadFile(content_ / app_->Session().ScenePath()).value(), sceneText_)
            << "the pose leaked into the scene";
        const json diff = json::diff(before, ReadJson(content_ / asset));
        EXPECT_FALSE(diff.empty());
        for (const json& op : diff)
            EXPECT_EQ(op["path"].get<std::string>().rfind(prefix, 0), 0u) << op.dump();
    }

    limber::testing::TempDir dir_;
    fs::path content_ = dir_.Path() / "content";
    std::unique_ptr<engine::app::Window> window_;
    std::shared_ptr<engine::MemorySink> log_;
    std::unique_ptr<engine::app::Host> host_;
    std::unique_ptr<editor::EditorApp> app_;
    std::string sceneText_;
};

// The JSON path of the element of `list` whose `key` is `value`.
std::string PathTo(const json& list, const char* key, const json& value) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].at(key) == value)
            return "/" + std::to_string(i);
    ADD_FAILURE() << key << " " << value << " not in " << list.dump();
    return "/?";
}

TEST_F(EditorAuthoringTest, FirstVersionDraggingAnEffectorBendsTheLimbAndRecordsOnlyThatPose) {
    ASSERT_NO_FATAL_FAILURE(Open("scenes/pose_level_02.json"));
    const std::string asset = "assets/pose/level_presets.json";
    const json before = ReadJson(content_ / asset);
    engine::Entity* effector = Find("Stage/LeftHandEffector");
    engine::Entity* hand = Find("Stage/Figure/Hips/Spine/Chest/LeftUpperArm/LeftLowerArm/LeftHand");
    const Vec3 start = effector->GetTransform().Position();
    const Vec3 handStart = hand->GetTransform().Position();

    // Press on the hand's marker and pull it up and out.
    const Vec2 from = WindowPointOf(Find("Stage/LeftHandEffector/LeftHandMarker")->GetTransform().Position());
    DragInWindow(from, from + Vec2(70, -90), 12);
    Frames(3);
    editor::EditorSession& session = app_->Session();
    EXPECT_TRUE(session.Posing());
    EXPECT_EQ(session.Selected(), effector) << "the press selects what it took hold of";
    const Vec3 end = effector->GetTransform().Position();
    EXPECT_GT(end.y - start.y, 0.3f);
    EXPECT_GT(end.x - start.x, 0.2f) << "the figure faces the camera: its left hand is on screen right";
    EXPECT_NEAR(end.z, start.z, 1e-4f) << "dragged at its own depth";
    // The IK ran: the hand followed (as far as the arm reaches); the game
    // did not (no return of the let-go limb to its start).
    EXPECT_GT(glm::distance(hand->GetTransform().Position(), handStart), 0.25f);
    EXPECT_LT(glm::distance(hand->GetTransform().Position(), end), 0.15f);
    EXPECT_TRUE(session.Dirty() == false) << "a pose alone is nothing to save";

    auto* savable = FindComponent<pose_v1::SavableManager>();
    ASSERT_NE(savable, nullptr);
    ASSERT_EQ(savable->levelIndex, 2);
    Press(*savable, "Save Effectors Position");
    EXPECT_TRUE(session.Posing()) << "recording keeps the pose";
    const json& levels = before["fields"]["levels"];
    const std::string level = "/fields/levels" + PathTo(levels, "levelID", 1);
    const json& silhouettes = before.at(json::json_pointer(level))["silhouettes"];
    const std::string silhouette = level + "/silhouettes" + PathTo(silhouettes, "silhouetteNumber", 0);
    const std::string girl =
        silhouette + "/girlsID" + PathTo(before.at(json::json_pointer(silhouette))["girlsID"], "id", "A1");
    SaveAndCheck(asset, before, girl + "/bodyPresetParts");
    const json recorded = ReadJson(content_ / asset).at(json::json_pointer(girl))["bodyPresetParts"];
    ASSERT_EQ(recorded.size(), 4u);
    EXPECT_EQ(recorded[0]["bodyPart"], "LeftArm");
    const Vec3 marker = Find("Stage/LeftHandEffector/LeftHandMarker")->GetTransform().Position();
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(recorded[0]["positionPreset"][axis].get<float>(), marker[axis], 1e-4f);
    EXPECT_FALSE(session.Dirty());

    // The recording undoes as one step, and the pose stays; Reset pose puts
    // the figure back as the scene has it.
    {
        engine::EngineContext::Use use(host_->Engine());
        ASSERT_TRUE(session.Undo());
        EXPECT_TRUE(session.Posing());
        session.EndPose();
    }
    EXPECT_TRUE(
        engine::math::Approximately(Find("Stage/LeftHandEffector")->GetTransform().Position(), start));
}

TEST_F(EditorAuthoringTest, SecondVersionPullingARopeMovesTheLimbAndRecordsOnlyThatPose) {
    ASSERT_NO_FATAL_FAILURE(Open("scenes/rope_level_02.json"));
    const std::string asset = "assets/rope_levels/points_positions.json";
    const json before = ReadJson(content_ / asset);
    editor::EditorSession& session = app_->Session();
    {
        engine::EngineContext::Use use(host_->Engine());
        session.BeginPose();  // the toolbar's Pose: the figure settles on its ropes
    }
    Frames(90);
    engine::Entity* attach = Find("LeftArmAttach");
    const Vec3 hung = attach->GetTransform().Position();
    auto* rope = Find("LeftArmRope")->GetComponent<engine::Rope>();
    ASSERT_NE(rope, nullptr);
    ASSERT_TRUE(rope->IsBuilt());
    // A particle three quarters down the rope, pulled out and up.
    const int particle = rope->ActiveParticleCount() * 3 / 4;
    const Vec3 grabbed = rope->ToWorld(Vec3(rope->Positions()[static_cast<size_t>(particle)]));
    const Vec2 from = WindowPointOf(grabbed);
    DragInWindow(from, from + Vec2(60, -70), 20, 60);
    EXPECT_EQ(session.Selected(), rope->GetEntity());
    const Vec3 pulled = attach->GetTransform().Position();
    EXPECT_GT(glm::distance(pulled, hung), 0.15f) << "the limb followed its rope";
    // Let go, the rope stays pinned: the pose holds for the recording.
    Frames(120);
    EXPECT_LT(glm::distance(attach->GetTransform().Position(), pulled), 0.05f);
    EXPECT_FALSE(session.Dirty());

    auto* manager = FindComponent<rope_v2::SaveAndReadManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->levelIndex, 2);
    Press(*manager, "SetPositions");
    const json& levels = before["fields"]["allLevels"];
    const std::string level = "/fields/allLevels" + PathTo(levels, "index", 1);
    const std::string pose = level + "/silhouettes" +
                             PathTo(before.at(json::json_pointer(level))["silhouettes"], "positionNumber", 0);
    SaveAndCheck(asset, before, pose + "/positions");
    const json recorded = ReadJson(content_ / asset).at(json::json_pointer(pose))["positions"];
    ASSERT_EQ(recorded.size(), 4u);
    bool found = false;
    for (const json& p : recorded) {
        if (p["bodyPart"] != "LeftArm")
            continue;
        found = true;
        const Vec3 local = attach->GetTransform().LocalPosition();
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(p["pointPosition"][axis].get<float>(), local[axis], 1e-3f);
    }
    EXPECT_TRUE(found);
}

// The scene view shows the game's image as the game's window would: every
// pixel of the view is the image's pixel at that place, neither blended
// with the panel under it, nor scaled, shifted or flipped. Playing, where
// the view carries no hint of the editor's over the image.
TEST_F(EditorAuthoringTest, TheSceneViewShowsTheGamesImagePixelForPixel) {
    ASSERT_NO_FATAL_FAILURE(Open("scenes/pose_level_02.json"));
    {
        engine::EngineContext::Use use(host_->Engine());
        app_->Session().Play();
    }
    Frames(2);
    const fs::path shot = dir_.Path() / "editor.png";
    app_->RequestScreenshot(shot, 6);  // the next frame: three in Open, two more
    Frames(1);
    ASSERT_TRUE(app_->ScreenshotDone());
    engine::EngineContext::Use use(host_->Engine());
    const std::unique_ptr<engine::Texture2D> game = engine::ScreenCapture::CaptureScreenshotAsTexture();
    ASSERT_NE(game, nullptr);
    auto loaded = engine::Texture2D::LoadFile(shot);
    ASSERT_TRUE(loaded) << loaded.error();
    const engine::Texture2D& windowImage = **loaded;
    float x = 0, y = 0, w = 0, h = 0;
    app_->SceneViewRect(x, y, w, h);
    ASSERT_EQ(game->Width(), static_cast<int>(w));
    ASSERT_EQ(game->Height(), static_cast<int>(h));
    const int left = static_cast<int>(x), top = static_cast<int>(y);
    int differing = 0;
    std::string first;
    // The outermost pixels lie under the panel's one-pixel border.
    for (int row = 1; row + 1 < game->Height(); ++row) {
        // Both images count rows from the bottom; the view's top is `top`
        // rows down from the window's.
        const int windowRow = windowImage.Height() - 1 - (top + game->Height() - 1 - row);
        for (int column = 1; column + 1 < game->Width(); ++column) {
            const size_t g = (static_cast<size_t>(row) * game->Width() + column) * 4;
            const size_t v = (static_cast<size_t>(windowRow) * windowImage.Width() + left + column) * 4;
            const auto& a = game->Pixels();
            const auto& b = windowImage.Pixels();
            if (a[g] != b[v] || a[g + 1] != b[v + 1] || a[g + 2] != b[v + 2]) {
                if (differing++ == 0)
                    first = "first at (" + std::to_string(column) + ", " + std::to_string(row) + ")";
            }
        }
    }
    EXPECT_EQ(differing, 0) << first;
}

TEST_F(EditorAuthoringTest, WhilePlayingPressesOnTheViewReachTheGameInItsScreenPixels) {
    ASSERT_NO_FATAL_FAILURE(Open("scenes/pose_level_02.json"));
    {
        engine::EngineContext::Use use(host_->Engine());
        app_->Session().Play();
    }
    Frames(2);
    float x = 0, y = 0, w = 0, h = 0;
    app_->SceneViewRect(x, y, w, h);
    ASSERT_GT(w, 100.f);
    const engine::InputState& input = host_->Input();
    // A quarter in from the view's left and a third down from its top: the
    // game's point (w / 4, h * 2 / 3), origin bottom left.
    const Vec2 at(x + w * 0.25f, y + h / 3.f);
    Push(SDL_MOUSEMOTION, at);
    Push(SDL_MOUSEBUTTONDOWN, at);
    Frames(1);
    EXPECT_TRUE(input.PointerHeld());
    EXPECT_NEAR(input.PointerPosition().x, w * 0.25f, 1.f);
    EXPECT_NEAR(input.PointerPosition().y, h * 2.f / 3.f, 1.f);
    // Dragged off the view's right edge, the finger stays on the screen's edge.
    Push(SDL_MOUSEMOTION, Vec2(x + w + 50, y + h / 3.f));
    Frames(1);
    EXPECT_NEAR(input.PointerPosition().x, w, 1.f);
    Push(SDL_MOUSEBUTTONUP, Vec2(x + w + 50, y + h / 3.f));
    Frames(1);
    EXPECT_FALSE(input.PointerHeld());
    // A press on another panel is the editor's.
    Push(SDL_MOUSEMOTION, Vec2(x / 2, y + 40));
    Push(SDL_MOUSEBUTTONDOWN, Vec2(x / 2, y + 40));
    Frames(1);
    EXPECT_FALSE(input.PointerHeld());
    Push(SDL_MOUSEBUTTONUP, Vec2(x / 2, y + 40));
    Frames(1);
}

}  // namespace
