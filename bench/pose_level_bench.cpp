// The cost of a first-version level frame while it is played, on this
// machine's software GL (llvmpipe without a GPU).
//
// BM_PoseLevelFrame: the level stepped and drawn at 1280x720 into an
// offscreen context and presented, waiting for the GL to finish each
// frame, with a limb dragged back and forth on its way to the target (IK,
// pulsing silhouettes, circles, menus). Goal: 60 frames per second.
// Baseline BM_EmptyLevelFrame: the same room with its menus, camera, light
// and walls, without the figure, the silhouettes and the pose game.
//
// BM_PoseLevelHeadlessFrame: the same played frame without rendering, as
// the autoplay and the tests run it. Goal: under 0.1 ms. Baseline
// BM_EmptyLevelHeadlessFrame: the empty room, headless.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "BenchWindow.h"
#include "engine/app/Host.h"
#include "engine/app/RenderLoop.h"
#include "engine/app/Window.h"
#include "engine/core/Entity.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "monetization/AdsSystem.h"
#include "pose_v1/EffectorSystem.h"
#include "pose_v1/InverseKinematicHandler.h"
#include "pose_v1/MovingPoint.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kEmptyLevel = "scenes/bench_empty_level.json";
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// Components that make a scene entity part of the pose game; the empty
// room keeps every entity without them.
bool IsPoseEntity(const nlohmann::json& entity) {
    const std::string dumped = entity.dump();
    for (const char* type :
         {"InverseKinematicHandler", "RotationsManager", "SilhouettesHandler", "ParticlesHandler", "ScoreUV",
          "figure", "TutorialHandling", "RopeAttachmentMover"})
        if (dumped.find(type) != std::string::npos)
            return true;
    return false;
}

// A copy of the game's content with the empty room written beside the
// level: the level's scene with the pose game taken out and the plain
// level system in place of the pose one.
struct BenchContent {
    fs::path root = fs::temp_directory_path() / ("limber-pose-bench-" + std::to_string(::getpid()));
    std::string level;

    BenchContent() {
        fs::remove_all(root);
        fs::copy(LIMBER_CONTENT_DIR, root, fs::copy_options::recursive);
        level = BusiestLevel();
        if (level.empty())
            return;
        nlohmann::json scene = nlohmann::json::parse(std::ifstream(root / level));
        nlohmann::json kept = nlohmann::json::array();
        for (nlohmann::json& entity : scene["entities"]) {
            if (entity.value("template", "") == "templates/system_pose.json") {
                entity["template"] = "templates/system.json";
                entity.erase("overrides");
            } else if (IsPoseEntity(entity)) {
                continue;
            }
            kept.push_back(entity);
        }
        scene["entities"] = kept;
        std::ofstream(root / kEmptyLevel) << scene.dump(1);
    }
    ~BenchContent() { fs::remove_all(root); }

    // The level measured: of the first version's sequence, the one with the
    // most markers (the two-figure level), the most a level draws and solves.
    std::string BusiestLevel() const {
        const nlohmann::json config = nlohmann::json::parse(std::ifstream(root / "assets/scene_config.json"));
        std::string busiest;
        size_t most = 0;
        for (const nlohmann::json& entry : config["fields"]["_firstVersion"]) {
            const std::string path = entry.value("scenePath", "");
            std::ifstream in(root / path);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            size_t markers = 0;
            for (size_t at = text.find("\"MovingPoint\""); at != std::string::npos;
                 at = text.find("\"MovingPoint\"", at + 1))
                ++markers;
            if (markers > most) {
                most = markers;
                busiest = path;
            }
        }
        return busiest;
    }
};

BenchContent& Content() {
    static BenchContent content;
    return content;
}

using bench::BenchWindow;

// A level run as the game runs it, started with the first tap; each Frame()
// is one frame of play with the finger dragging a limb to and fro.
class PlayedLevel {
  public:
    PlayedLevel(const std::string& scene, bool render) : data_(Content().root.string() + "-data") {
        fs::remove_all(data_);
        engine::Screen::SetSize(kWidth, kHeight);
        engine::app::HostOptions options;
        options.headless = true;
        options.contentDir = Content().root;
        options.dataDir = data_;
        options.scene = scene;
        monetization::AdsSystem::SetProvider(nullptr);
        host_ = std::make_unique<engine::app::Host>(options);
        if (!host_->Init())
            return;
        if (render) {
            engine::app::Window* window = BenchWindow();
            if (!window)
                return;
            render_ = std::make_unique<engine::app::RenderLoop>(*host_, *window);
        }
        host_->StepFrame();
        host_->Input().OnPointerDown(kWidth * 0.5f, kHeight * 0.5f);
        host_->Input().OnPointerUp(kWidth * 0.5f, kHeight * 0.5f);
        for (int i = 0; i < 60; ++i)  // the start menu's effect, glyphs and programs made on first use
            host_->StepFrame();
        ok_ = host_->GetRuntime().Scenes().ActiveScene() != nullptr;
        PressOnAMarker();
    }
    ~PlayedLevel() {
        render_.reset();
        host_.reset();
        fs::remove_all(data_);
    }

    bool Ok() const { return ok_; }
    engine::Runtime& GetRuntime() { return host_->GetRuntime(); }
    // A limb is under the finger (the pose level's frames are played ones).
    bool Dragging() const { return dragger_ && dragger_->CurrentEffector() != nullptr; }

    void Frame() {
        // Half a second out towards the target and back, never let go: the
        // limb keeps moving and the level never advances.
        const float phase = static_cast<float>(frame_++ % 60) / 60.f;
        const float t = phase < 0.5f ? phase * 2 : 2 - phase * 2;
        host_->Input().OnPointerMove(from_.x + (to_.x - from_.x) * t, from_.y + (to_.y - from_.y) * t);
        host_->StepFrame();
        if (render_)
            glFinish();
    }

  private:
    void PressOnAMarker() {
        engine::Scene* scene = host_->GetRuntime().Scenes().ActiveScene();
        auto* checker = scene ? static_cast<pose_v1::EffectorSystem*>(
                                    scene->FindActive(engine::Entity::IsA<pose_v1::EffectorSystem>()))
                              : nullptr;
        engine::Camera* camera = engine::Camera::Main();
        if (!checker || !camera || checker->PointsToPlace().empty())
            return;  // the empty room: nothing to drag
        dragger_ = static_cast<pose_v1::InverseKinematicHandler*>(
            scene->FindActive(engine::Entity::IsA<pose_v1::InverseKinematicHandler>()));
        pose_v1::MovingPoint* marker = checker->PointsToPlace().front();
        engine::Vec3 target;
        if (!checker->TargetOf(*marker, target))
            return;
        const engine::Vec3 a = camera->WorldToScreenPoint(marker->Position());
        const engine::Vec3 b = camera->WorldToScreenPoint({target.x, target.y, marker->Position().z});
        from_ = {a.x, a.y};
        // Stop short of the target so the limb is never placed.
        to_ = {a.x + (b.x - a.x) * 0.6f, a.y + (b.y - a.y) * 0.6f};
        host_->Input().OnPointerDown(from_.x, from_.y);
        host_->StepFrame();
    }

    std::string data_;
    std::unique_ptr<engine::app::Host> host_;
    std::unique_ptr<engine::app::RenderLoop> render_;
    engine::Ref<pose_v1::InverseKinematicHandler> dragger_;
    bool ok_ = false;
    engine::Vec2 from_{0, 0};
    engine::Vec2 to_{0, 0};
    int64_t frame_ = 0;
};

void Run(benchmark::State& state, bool level, bool render) {
    if (Content().level.empty()) {
        state.SkipWithError("no first-version level in the content");
        return;
    }
    if (render && !BenchWindow()) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    PlayedLevel played(level ? Content().level : std::string(kEmptyLevel), render);
    if (!played.Ok()) {
        state.SkipWithError("the level did not start");
        return;
    }
    for (auto _ : state)
        played.Frame();
    state.counters["dragging"] = played.Dragging() ? 1 : 0;
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_EmptyLevelFrame(benchmark::State& state) {
    Run(state, false, true);
}
void BM_PoseLevelFrame(benchmark::State& state) {
    Run(state, true, true);
}
void BM_EmptyLevelHeadlessFrame(benchmark::State& state) {
    Run(state, false, false);
}
void BM_PoseLevelHeadlessFrame(benchmark::State& state) {
    Run(state, true, false);
}
BENCHMARK(BM_EmptyLevelFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PoseLevelFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EmptyLevelHeadlessFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PoseLevelHeadlessFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
