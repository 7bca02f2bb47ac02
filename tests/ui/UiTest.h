#pragma once
// Code-built level scenes for the template user interface: the system entity
// of a level (container, progression on a two-level sequence, adverts,
// analytics, money, waits) on the monetization fixture's runtime, with
// pointer input fed per frame and a recorder of the level's signals.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bootstrap/SceneConfigData.h"
#include "engine/input/Input.h"
#include "framework/di/InjectedMono.h"
#include "framework/time/WaitSystem.h"
#include "monetization/MonetizationTest.h"
#include "ui/FinishLevelHandler.h"
#include "ui/StartMenu.h"

namespace ui::testing {

// Sets an editor field of `target` the way content does, through its class's
// registration: `value` as the field's JSON, where {"ref": ...} stands for
// `object`. Fails the test when the field is unknown or the value is refused.
void SetField(engine::Object& target, const std::string& field, const engine::reflect::Json& value,
              engine::Object* object = nullptr);
inline void SetRef(engine::Object& target, const std::string& field, engine::Object* object) {
    SetField(target, field, object ? engine::reflect::Json{{"ref", "object"}} : engine::reflect::Json(),
             object);
}

// What the level's signals reached, with the state of the start menu's
// entity at that moment.
class SignalRecorder : public framework::InjectedMono {
  public:
    std::vector<std::string> heard;
    engine::Ref<engine::Entity> watched;

    void OnStart(StartMenu::OnStartLevel) {
        heard.push_back(watched && watched->ActiveSelf() ? "start (menu active)" : "start (menu hidden)");
    }
    void OnFinish(FinishLevelHandler::FinishSignal s) {
        heard.push_back(std::string("finish ") + (s.IsWin ? "win " : "lose ") +
                        std::to_string(s.AmountOfPoints));
    }
    static void Reflect(engine::reflect::Registrar<SignalRecorder>& r) {
        r.Sub("OnStart", &SignalRecorder::OnStart);
        r.Sub("OnFinish", &SignalRecorder::OnFinish);
    }
};

class UiTest : public monetization::testing::MonetizationTest {
  protected:
    UiTest() {
        rt.AddHook(engine::FramePhase::Input, [this] { input.BeginFrame(); });
        config->SetSequences({{"scenes/l1.json"}, {"scenes/l2.json"}}, {});
        config->SetVersion(true);
    }

    // Builds the system entity and whatever `build` adds inside the same
    // batch, so everything takes part in the container's first-frame pass;
    // then runs that first frame unless told not to.
    template <typename F>
    void Level(F&& build, bool runFirstFrame = true) {
        rt.Scenes().CreateScene("level");
        {
            engine::Runtime::ActivationBatch batch(rt);
            engine::Entity* e = engine::Entity::Create("System");
            e->AddComponent<framework::MonoDI>();
            sys.progression = e->AddComponent<bootstrap::SceneProgression>();
            sys.progression->SetConfig(config.get());
            sys.ads = e->AddComponent<monetization::AdsSystem>();
            sys.analytics = e->AddComponent<monetization::AnalyticsHandler>();
            sys.money = e->AddComponent<monetization::MoneySystem>();
            wait = e->AddComponent<framework::WaitSystem>();
            recorder = engine::Entity::Create("Recorder")->AddComponent<SignalRecorder>();
            build();
        }
        if (runFirstFrame)
            Step();
    }

    void Release(float x = 10, float y = 10) {
        input.OnPointerDown(x, y);
        input.OnPointerUp(x, y);
    }
    framework::SignalBus& Bus() { return framework::MonoDI::Instance()->Signals(); }
    int Warnings(std::string_view fragment) { return log->Count(engine::LogLevel::Warning, fragment); }

    engine::InputState& input = engine_.Get<engine::InputState>();
    std::unique_ptr<bootstrap::SceneConfigData> config = std::make_unique<bootstrap::SceneConfigData>();
    System sys{};
    framework::WaitSystem* wait = nullptr;
    SignalRecorder* recorder = nullptr;
};

}  // namespace ui::testing
