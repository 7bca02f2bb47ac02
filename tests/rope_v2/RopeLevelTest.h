#pragma once
// Second-version scenes for tests, loaded from JSON documents written in the
// test (templates and assets from the game's content), on an engine of
// their own stepped at 1/60 s with pointer input fed per frame, and a
// counter of the level's signals.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/ContentLibrary.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "framework/di/MonoDI.h"
#include "framework/signals/SignalBus.h"
#include "framework/utils/EntityUtils.h"
#include "rope_v2/ChangeState.h"
#include "rope_v2/RopeHints.h"
#include "rope_v2/Touched.h"

namespace rope_v2::testing {

using Json = nlohmann::json;

class RopeLevelTest : public ::testing::Test {
  protected:
    static constexpr double kFrame = 1.0 / 60.0;

    RopeLevelTest() {
        rt.AddHook(engine::FramePhase::Input, [this] { input.BeginFrame(); });
        content.Install(rt.Scenes());
    }
    ~RopeLevelTest() override { rt.Scenes().UnloadAll(); }

    // Loads `entities` as the scene, runs `beforeStart` and then its first
    // frame (the container's start-up pass), after which the counters
    // listen on the scene's bus.
    void Load(const Json& entities, const std::function<void()>& beforeStart = {}) {
        scene = &rt.Scenes().CreateScene("level");
        const engine::Status loaded = content.LoadSceneFromJson(Json{{"entities", entities}}, "test", *scene);
        ASSERT_TRUE(loaded) << loaded.error();
        ASSERT_NE(framework::MonoDI::Instance(), nullptr);
        if (beforeStart)
            beforeStart();
        framework::SignalBus& bus = framework::MonoDI::Instance()->Signals();
        bus.Sub<Touched>([this](Touched) { ++touched; });
        bus.Sub<RopeHints>([this](RopeHints h) { hints.push_back(h.CorrectAttempt); });
        bus.Sub<ChangeState>([this](ChangeState c) { states.push_back(c.ChangeableState); });
        Step();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            rt.Step(kFrame);
    }

    template <typename T>
    T* Find(const std::string& entity) {
        engine::Entity* e = scene->FindEntity(entity);
        EXPECT_NE(e, nullptr) << entity;
        return e ? e->GetComponent<T>() : nullptr;
    }
    template <typename T>
    T* FindOne() {
        const std::vector<T*> all = framework::EntityUtils::Find<T>();
        return all.empty() ? nullptr : all.front();
    }

    engine::Vec2 ScreenOf(const engine::Vec3& world) {
        const engine::Vec3 s = engine::Camera::Main()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // Pointer events land in the next frame stepped.
    void Press(engine::Vec2 at) { input.OnPointerDown(at.x, at.y); }
    void MoveTo(engine::Vec2 at) { input.OnPointerMove(at.x, at.y); }
    void Release() { input.OnPointerUp(); }

    int Count(std::vector<bool>& of, bool value) const {
        int n = 0;
        for (bool b : of)
            n += b == value;
        return n;
    }

    engine::EngineContext engine_;
    engine::Runtime& rt = engine_.GetRuntime();
    engine::content::ContentLibrary& content =
        engine_.Provide(std::make_unique<engine::content::ContentLibrary>(LIMBER_CONTENT_DIR));
    engine::InputState& input = engine_.Get<engine::InputState>();
    engine::ScopedLogCapture log;
    engine::Scene* scene = nullptr;
    int touched = 0;
    std::vector<bool> hints;
    std::vector<State> states;
};

// The system entity of a level: container and waits.
inline Json SystemEntity() {
    return {{"id", "system"},
            {"name", "System"},
            {"components", Json::array({{{"type", "MonoDI"}}, {{"type", "WaitSystem"}}})}};
}

inline Json CameraEntity() {
    return {{"id", "camera"},
            {"name", "Main Camera"},
            {"tag", "MainCamera"},
            {"transform", {{"position", {0, 1, -10}}}},
            {"components", Json::array({{{"type", "Camera"}}})}};
}

}  // namespace rope_v2::testing
