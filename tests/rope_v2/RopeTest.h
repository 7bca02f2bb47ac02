#pragma once
// Second-version level pieces loaded from small JSON scenes over the game's
// own content (clips, sequences, templates), on an engine of their own with a
// virtual clock at 60 frames a second, pointer input fed per frame and an
// advert provider whose availability and outcome each test sets.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/ContentLibrary.h"
#include "engine/core/Clock.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "framework/di/MonoDI.h"
#include "monetization/AdsSystem.h"
#include "monetization/IAdsProvider.h"
#include "pose_v1/BodyPart.h"

namespace rope_v2::testing {

// Rewarded adverts as the test says: available or not, and paid out or
// failed, at once.
class ScriptedAds : public monetization::IAdsProvider {
  public:
    bool available = true;
    bool pays = true;
    std::vector<std::string> shown;  // placements of rewarded adverts asked for

    void Init() override {}
    bool IsAvailable() override { return available; }
    void ShowReward(const std::string& placement, int, std::function<void(bool)> onFinish) override {
        shown.push_back(placement);
        onFinish(pays);
    }
    void ShowInter(const std::string&, int) override {}
};

inline constexpr pose_v1::BodyPart kLimbs[] = {pose_v1::BodyPart::LeftArm, pose_v1::BodyPart::RightArm,
                                               pose_v1::BodyPart::LeftFoot, pose_v1::BodyPart::RightFoot};

// A "Targets" entity with one circle per limb (a tinted sprite and its
// Point), each child named and identified by its limb, spread along x.
inline std::string FourCircles() {
    std::string children;
    float x = -0.6f;
    for (pose_v1::BodyPart part : kLimbs) {
        const std::string name = pose_v1::BodyPartName(part);
        if (!children.empty())
            children += ", ";
        children += R"({"id": ")" + name + R"(", "name": ")" + name + R"(", "transform": {"position": [)" +
                    std::to_string(x) + R"(, 0.5, 0]}, "components": [
            {"type": "SpriteRenderer", "fields": {"color": [1, 0.5, 0.25, 1]}},
            {"type": "Point", "fields": {"bodyPart": ")" +
                    name + R"("}}]})";
        x += 0.4f;
    }
    return R"({"name": "Targets", "transform": {"position": [0, 1, 0]}, "children": [)" + children + "]}";
}

class RopeTest : public ::testing::Test {
  protected:
    static constexpr double kFrame = 1.0 / 60.0;

    RopeTest() {
        engine_.SetClock(clock_);
        rt.SetVirtualClock(clock_);
        rt.AddHook(engine::FramePhase::Input, [this] { input.BeginFrame(); });
        auto provider = std::make_unique<ScriptedAds>();
        ads = provider.get();
        monetization::AdsSystem::SetProvider(std::move(provider));
    }
    ~RopeTest() override {
        rt.Scenes().UnloadAll();
        monetization::AdsSystem::SetProvider(nullptr);
    }

    // A scene of the system entity (container, adverts, waits, ...) and
    // `entities` (a JSON array's items, without the brackets), then its
    // first frame.
    void Load(const std::string& entities, uint64_t seed = 0) {
        engine::Random::Global().InitState(seed);
        engine::Scene& scene = rt.Scenes().CreateScene("level");
        const std::string document =
            R"({"entities": [{"template": "templates/system.json"}, )" + entities + "]}";
        const engine::Status loaded =
            library.LoadSceneFromJson(nlohmann::json::parse(document), "level.json", scene);
        ASSERT_TRUE(loaded) << loaded.error();
        Step();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            rt.Step(kFrame);
    }

    engine::Entity* Named(const std::string& name) { return rt.Scenes().ActiveScene()->FindEntity(name); }
    template <typename T>
    T* Find(const std::string& entity) {
        engine::Entity* e = Named(entity);
        EXPECT_NE(e, nullptr) << "no entity " << entity;
        return e ? e->GetComponent<T>() : nullptr;
    }
    framework::SignalBus& Bus() { return framework::MonoDI::Instance()->Signals(); }
    void Release(float x = 10, float y = 10) {
        input.OnPointerDown(x, y);
        input.OnPointerUp(x, y);
    }

    engine::EngineContext engine_;
    engine::Runtime& rt = engine_.GetRuntime();
    engine::content::ContentLibrary& library =
        engine_.Provide(std::make_unique<engine::content::ContentLibrary>(LIMBER_CONTENT_DIR));
    engine::InputState& input = engine_.Get<engine::InputState>();
    engine::ScopedLogCapture log;
    ScriptedAds* ads = nullptr;

  private:
    std::shared_ptr<engine::VirtualClock> clock_ = std::make_shared<engine::VirtualClock>();
};

}  // namespace rope_v2::testing
