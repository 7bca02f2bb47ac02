#pragma once
// Code-built level scenes on a runtime of their own, with an in-memory
// preferences store, the SDK stand-ins of a fresh run on the virtual clock,
// and frames of 1/8 s.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bootstrap/SceneProgression.h"
#include "engine/core/Clock.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/Prefs.h"
#include "engine/sdk/Sdks.h"
#include "framework/di/MonoDI.h"
#include "monetization/AdsSystem.h"
#include "monetization/AnalyticsHandler.h"
#include "monetization/MoneySystem.h"

namespace monetization::testing {

class MonetizationTest : public ::testing::Test {
  protected:
    static constexpr double kFrame = 0.125;

    MonetizationTest() {
        engine_.SetClock(clock_);
        rt.SetVirtualClock(clock_);
        AdsSystem::SetProvider(nullptr);
        Begin({});
    }
    ~MonetizationTest() override {
        rt.Scenes().UnloadAll();
        AdsSystem::SetProvider(nullptr);
    }

    engine::sdk::Sdks& Begin(engine::sdk::Settings settings) {
        return engine::sdk::Sdks::BeginRun(std::move(settings), {});
    }
    engine::sdk::Sdks& Sdks() { return engine::sdk::Sdks::Current(); }
    engine::sdk::Journal& Journal() { return Sdks().journal; }

    struct System {
        bootstrap::SceneProgression* progression;
        AdsSystem* ads;
        AnalyticsHandler* analytics;
        MoneySystem* money;
    };
    // A new scene replacing the loaded ones, holding the system entity of a
    // level, started by one frame.
    System LevelScene(const std::string& name = "level") {
        rt.Scenes().CreateScene(name);
        System s{};
        {
            engine::Runtime::ActivationBatch batch(rt);
            engine::Entity* e = engine::Entity::Create("System");
            e->AddComponent<framework::MonoDI>();
            s.progression = e->AddComponent<bootstrap::SceneProgression>();
            s.ads = e->AddComponent<AdsSystem>();
            s.analytics = e->AddComponent<AnalyticsHandler>();
            s.money = e->AddComponent<MoneySystem>();
        }
        Step();
        return s;
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            rt.Step(kFrame);
    }

    engine::EngineContext engine_;

    engine::Runtime& rt = engine_.GetRuntime();
    engine::Prefs& prefs = engine_.Get<engine::Prefs>();
    engine::ScopedLogCapture log;

  private:
    std::shared_ptr<engine::VirtualClock> clock_ = std::make_shared<engine::VirtualClock>();
};

}  // namespace monetization::testing
