// The second version played whole by the autoplay, headless, in-process, as
// `limber --autoplay --remote AppVersion=0` plays it: every level of its
// sequence from build index 0, only through pointer events. After every
// frame the run's limb ends (entities tagged "Attach") are checked: each
// stays finite and within 5 units of where it was first seen in its level,
// so a pull that flings the figure fails the run in the frame it happens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/app/Host.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/rope/Rope.h"
#include "engine/sdk/Sdks.h"
#include "monetization/AdsSystem.h"
#include "pose_v1/BodyPart.h"
#include "rope_v2/AttachesMovement.h"
#include "rope_v2/HintsUV.h"
#include "rope_v2/Point.h"
#include "rope_v2/PointsPositions.h"
#include "rope_v2/RopeAttach.h"
#include "rope_v2/SaveAndReadManager.h"
#include "support/LevelSequence.h"
#include "support/SceneFixture.h"

namespace {

namespace fs = std::filesystem;
using engine::app::Host;
using engine::app::HostOptions;
using engine::app::RunSummary;
using limber::testing::TempDir;
using Json = nlohmann::json;

constexpr float kMaxLimbTravel = 5.f;

// Limb ends of the active scene, checked after each frame.
class LimbWatch {
  public:
    void Check(engine::Runtime& runtime, int64_t frame) {
        engine::Scene* scene = runtime.Scenes().ActiveScene();
        if (!scene)
            return;
        std::vector<engine::Component*> found;
        scene->CollectActive([](const engine::Component& c) { return c.GetEntity()->CompareTag("Attach"); },
                             found);
        for (engine::Component* c : found) {
            engine::Entity* e = c->GetEntity();
            const engine::Vec3 at = e->GetTransform().Position();
            const auto [rest, first] = rest_.try_emplace(e->InstanceId(), at);
            if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z)) {
                Fault(fmt::format("frame {}: {} in {} is not finite", frame, e->Name(), scene->Name()));
            } else if (const float d = glm::length(at - rest->second); d > kMaxLimbTravel) {
                Fault(fmt::format("frame {}: {} in {} is {:.2f} from its rest", frame, e->Name(),
                                  scene->Name(), d));
            }
        }
        ++checkedFrames_;
    }
    const std::vector<std::string>& Faults() const { return faults_; }
    int CheckedFrames() const { return checkedFrames_; }
    int LimbsSeen() const { return static_cast<int>(rest_.size()); }

  private:
    void Fault(std::string message) {
        if (faults_.size() < 10)
            faults_.push_back(std::move(message));
    }
    std::map<int64_t, engine::Vec3> rest_;
    std::vector<std::string> faults_;
    int checkedFrames_ = 0;
};

// Offers of a hint in the active scene: the frames in which the hint view
// comes up while a circle of an unplaced limb is hidden (a hint that would
// show something).
class HintWatch {
  public:
    void Check(engine::Runtime& runtime) {
        engine::Scene* scene = runtime.Scenes().ActiveScene();
        const auto* view = scene ? static_cast<const rope_v2::HintsUV*>(
                                       scene->FindActive(engine::Entity::IsA<rope_v2::HintsUV>()))
                                 : nullptr;
        const bool up = view && view->view && view->view->ActiveInHierarchy();
        if (up && !wasUp_ && HiddenCircle(*scene))
            ++offers_;
        wasUp_ = up;
    }
    int Offers() const { return offers_; }

  private:
    static bool HiddenCircle(const engine::Scene& scene) {
        std::vector<engine::Component*> points;
        scene.CollectActive(engine::Entity::IsA<rope_v2::Point>(), points);
        return std::any_of(points.begin(), points.end(), [](const engine::Component* c) {
            const auto* p = static_cast<const rope_v2::Point*>(c);
            return p->GetAlpha() == 0 && !p->placed;
        });
    }
    bool wasUp_ = false;
    int offers_ = 0;
};

class RopeAutoplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::copy(LIMBER_CONTENT_DIR, content_.Path(), fs::copy_options::recursive);
        engine::Log::AddSink(log_);
    }
    void TearDown() override { engine::Log::RemoveSink(log_); }

    RunSummary Play(uint64_t seed) {
        HostOptions options;
        options.headless = true;
        options.autoplay = true;
        options.seed = seed;
        options.remote = {"AppVersion=0"};
        // A player finishes a level in a minute; a level stuck for two is lost.
        options.stallSeconds = 120;
        options.contentDir = content_.Path();
        options.dataDir = data_.Path();
        monetization::AdsSystem::SetProvider(nullptr);
        Host host(options);
        if (!host.Init())
            return host.Run();
        host.AddLoopHook({}, [this, &host] {
            watch_.Check(host.GetRuntime(), ++frames_);
            hints_.Check(host.GetRuntime());
        });
        RunSummary summary = host.Run();
        for (const engine::sdk::JournalEntry& e : engine::sdk::Sdks::Current().journal.Of("publisher")) {
            if (e.call == "Rewarded.Show" && e.args.contains("request") &&
                e.args["request"].value("placement", "") == "HintPlace")
                ++hintAdverts_;
        }
        return summary;
    }

    std::vector<std::string> Lines(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const engine::LogEntry& e : log_->Entries())
            if (e.text.rfind(prefix, 0) == 0)
                out.push_back(e.text);
        return out;
    }

    // The second sequence's scenes, from the copied content.
    std::vector<std::string> SecondSequence() const {
        return limber::testing::LevelSequence(content_.Path(), "_secondVersion");
    }

    TempDir content_;
    TempDir data_;
    std::shared_ptr<engine::MemorySink> log_ = std::make_shared<engine::MemorySink>();
    LimbWatch watch_;
    HintWatch hints_;
    int64_t frames_ = 0;
    int hintAdverts_ = 0;
};

// A rope holds its limb end within its rest length of the rope's top (the
// rope cannot stretch), so a target farther than that plus the snap radius
// can never be reached by dragging, and the level cannot be won. Each level
// is loaded as the game loads it and its ropes and pose data read there.
TEST_F(RopeAutoplayTest, EveryRecordedTargetIsWithinItsRopesReach) {
    std::vector<std::string> unreachable;
    int targets = 0;
    for (const std::string& path : SecondSequence()) {
        HostOptions options;
        options.headless = true;
        options.contentDir = content_.Path();
        options.dataDir = data_.Path();
        options.scene = path;
        Host host(options);
        ASSERT_TRUE(host.Init()) << path;
        host.StepFrame();
        engine::Scene* scene = host.GetRuntime().Scenes().ActiveScene();
        ASSERT_NE(scene, nullptr) << path;
        const auto* data = static_cast<const rope_v2::SaveAndReadManager*>(
            scene->FindActive(engine::Entity::IsA<rope_v2::SaveAndReadManager>()));
        const auto* detection = static_cast<const rope_v2::AttachesMovement*>(
            scene->FindActive(engine::Entity::IsA<rope_v2::AttachesMovement>()));
        ASSERT_TRUE(data && data->positionsPresets && detection) << path;
        const rope_v2::Level* level = static_cast<const rope_v2::PointsPositions&>(*data->positionsPresets)
                                          .FindLevel(data->levelIndex - 1);
        ASSERT_NE(level, nullptr) << path << " has no pose data";

        std::vector<engine::Component*> ropes;
        scene->CollectActive(engine::Entity::IsA<engine::Rope>(), ropes);
        for (engine::Component* c : ropes) {
            auto* rope = static_cast<engine::Rope*>(c);
            engine::Entity* end = rope->endAttachment.Get();
            const rope_v2::RopeAttach* limb = end ? end->GetComponent<rope_v2::RopeAttach>() : nullptr;
            ASSERT_TRUE(limb && rope->startAttachment) << path << ": " << rope->GetEntity()->Name();
            const engine::Vec3 top = rope->startAttachment->GetTransform().Position();
            const engine::Transform* parent = limb->GetTransform().Parent();
            for (const rope_v2::Silhouette& pose : level->silhouettes)
                for (const rope_v2::Position& p : pose.positions) {
                    if (p.bodyPart != limb->currentBodyPart)
                        continue;
                    ++targets;
                    const engine::Vec3 at =
                        parent ? parent->TransformPoint(p.pointPosition) : p.pointPosition;
                    const float d = glm::length(engine::Vec2(at - top));
                    if (d > rope->RestLength() + detection->attachmentCheckerRadius)
                        unreachable.push_back(
                            fmt::format("{} pose {} {}: {:.2f} from the rope's top, rope {:.2f}", path,
                                        pose.positionNumber + 1, pose_v1::BodyPartName(p.bodyPart), d,
                                        rope->RestLength()));
                }
        }
    }
    EXPECT_GT(targets, 0);
    EXPECT_TRUE(unreachable.empty()) << unreachable.size() << " of " << targets
                                     << " targets out of reach, e.g. " << unreachable.front();
}

// Every level won whatever the seed: the seed draws the planner's misses,
// its order among free limbs and the poses it plays badly until a hint, and
// the level's hidden circles, so each seed plays the levels differently.
class RopeAutoplaySeedTest : public RopeAutoplayTest, public ::testing::WithParamInterface<uint64_t> {};

TEST_P(RopeAutoplaySeedTest, FinishesEverySecondVersionLevelWithNoLimbFlung) {
    const std::vector<std::string> levels = SecondSequence();
    ASSERT_GE(levels.size(), 1u);
    const RunSummary summary = Play(GetParam());
    EXPECT_TRUE(summary.ok) << summary.error;

    const std::vector<std::string> won = Lines("level ");
    ASSERT_EQ(won.size(), levels.size()) << summary.error;
    for (size_t i = 0; i < won.size(); ++i)
        EXPECT_EQ(won[i].rfind(fmt::format("level {}: won, ", i + 1), 0), 0u) << won[i];
    EXPECT_EQ(Lines("autoplay: "), std::vector<std::string>{fmt::format("autoplay: {} of {} levels finished",
                                                                        levels.size(), levels.size())});
    // A hint offered while a circle is hidden is taken, paid for with the
    // rewarded advert (a seed on which no pose went badly enough is offered
    // none).
    if (hints_.Offers() > 0) {
        EXPECT_GE(hintAdverts_, 1) << hints_.Offers() << " hints offered, none paid for";
    }

    EXPECT_GE(watch_.LimbsSeen(), 4 * static_cast<int>(levels.size()));
    EXPECT_GT(watch_.CheckedFrames(), 0);
    EXPECT_TRUE(watch_.Faults().empty()) << watch_.Faults().front();
    EXPECT_EQ(log_->Count(engine::LogLevel::Error, ""), 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RopeAutoplaySeedTest, ::testing::Values(1, 2, 3, 7, 42, 4242, 99991),
                         [](const ::testing::TestParamInfo<uint64_t>& seed) {
                             return "Seed" + std::to_string(seed.param);
                         });

// The composed sample level with a hint view and a hint handler as the only
// level of the second sequence, its pose recorded here: where the limbs hang
// once the figure has settled, lifted and shifted together (a pose the
// ropes can hold). The planner's drags reach each target and, on this seed,
// its misses earn a hint that the advert pays for.
TEST_F(RopeAutoplayTest, PlaysTheSampleLevelAndPaysForAHint) {
    Json scene = Json::parse(std::ifstream(content_.Path() / "scenes/rope_level_sample.json"));
    scene["entities"].push_back({{"template", "templates/ui_hint.json"}});
    scene["entities"].push_back(
        {{"name", "Hints"},
         {"components", Json::array({{{"type", "HintHandler"}, {"fields", {{"hints", 3}}}}})}});
    std::ofstream(content_.Path() / "scenes/rope_planner_level.json") << scene;

    Json positions = Json::array();
    {
        HostOptions options;
        options.headless = true;
        options.contentDir = content_.Path();
        options.dataDir = data_.Path();
        options.scene = "scenes/rope_planner_level.json";
        Host host(options);
        ASSERT_TRUE(host.Init());
        for (int i = 0; i < 30; ++i)
            host.StepFrame();
        for (const char* part : {"LeftArm", "RightArm", "LeftFoot", "RightFoot"}) {
            engine::Entity* limb =
                host.GetRuntime().Scenes().ActiveScene()->FindEntity(std::string(part) + "Attach");
            ASSERT_NE(limb, nullptr) << part;
            const engine::Vec3 at = limb->GetTransform().LocalPosition() + engine::Vec3(0.1f, 0.25f, 0.f);
            positions.push_back({{"bodyPart", part}, {"pointPosition", {at.x, at.y, 0}}});
        }
    }
    fs::remove_all(data_.Path() / "prefs.json");
    std::ofstream(content_.Path() / "assets/rope_level_sample/points_positions.json") << Json{
        {"type", "PointsPositions"},
        {"fields",
         {{"allLevels", Json::array({{{"index", 0},
                                      {"silhouettes", Json::array({{{"positionNumber", 0},
                                                                    {"positions", positions}}})}}})}}}};

    Json config = Json::parse(std::ifstream(content_.Path() / "assets/scene_config.json"));
    config["fields"]["_secondVersion"] = Json::array({{{"scenePath", "scenes/rope_planner_level.json"}}});
    std::ofstream(content_.Path() / "assets/scene_config.json") << config;
    Json build = Json::parse(std::ifstream(content_.Path() / "build.json"));
    build["scenes"].push_back("scenes/rope_planner_level.json");
    std::ofstream(content_.Path() / "build.json") << build;

    const RunSummary summary = Play(2);
    EXPECT_TRUE(summary.ok) << summary.error;
    const std::vector<std::string> won = Lines("level ");
    ASSERT_EQ(won.size(), 1u) << summary.error;
    EXPECT_EQ(won[0].rfind("level 1: won, ", 0), 0u) << won[0];
    EXPECT_GE(hintAdverts_, 1);
    EXPECT_GE(watch_.LimbsSeen(), 4);
    EXPECT_TRUE(watch_.Faults().empty()) << watch_.Faults().front();
}

}  // namespace
