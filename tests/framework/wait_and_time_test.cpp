/*
 * Checks delayed callbacks in WaitSystem and per-tick updates in TimeService and its component
 * TimeServiceMono. The wait tests register callbacks, step frames of 0.125 s and compare the
 * shared trace with what should have run by then. TimeService needs no runtime: a test calls
 * UpdateFromMono with a step, and the service passes that step to its registered updaters in
 * order. TimeServiceMono does the same from the frame loop, with scaled game time.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/Time.h"
#include "framework/FrameworkTest.h"
#include "framework/time/TimeService.h"
#include "framework/time/TimeServiceMono.h"
#include "framework/time/WaitSystem.h"

namespace {

using framework::testing::Trace;
using Calls = std::vector<std::string>;

struct WaitSystemTest : framework::testing::FrameworkTest {
    framework::WaitSystem* wait = engine::Entity::Create("system")->AddComponent<framework::WaitSystem>();
    std::map<std::string, int64_t> ranAtFrame;

    // Copies name because the callback runs after this call has returned.
    engine::Action Record(const std::string& name) {
        return engine::Action([this, name] {
            Trace().push_back(name);
            ranAtFrame[name] = engine::Time::FrameCount();
        });
    }
};

TEST_F(WaitSystemTest, CallbacksRunFromTheRoutineNeverInsideTheCallInTheOrderTheirDelaysEnd) {
    wait->WaitRoutine(0.5f, Record("half second"));
    wait->WaitRoutine(0.25f, Record("quarter second"));
    wait->WaitRoutine(0.f, Record("zero"));
    wait->WaitRoutine(-1.f, Record("negative"));
    wait->WaitFrameRoutine(Record("one frame"));
    EXPECT_TRUE(Trace().empty()) << "nothing runs inside WaitRoutine";
    Step(5);  // frames of 0.125 s: frame 2 ends at 0.25 s, frame 4 at 0.5 s
    const std::map<std::string, int64_t> expected = {
        {"zero", 1}, {"negative", 1}, {"one frame", 1}, {"quarter second", 2}, {"half second", 4}};
    EXPECT_EQ(ranAtFrame, expected);
    // The map would hide a second run of the same name, since it keeps one frame per name; the
    // trace length does not.
    EXPECT_EQ(Trace().size(), 5u) << "each callback runs once";
}

TEST_F(WaitSystemTest, AThrowingCallbackIsLoggedAndTheOthersStillRun) {
    wait->WaitRoutine(0.25f, engine::Action([] { throw std::runtime_error("callback exploded"); }));
    wait->WaitRoutine(0.25f, Record("alongside"));
    Step(2);
    EXPECT_EQ(Trace(), (Calls{"alongside"}));
    EXPECT_EQ(Errors("callback exploded"), 1);
}

TEST_F(WaitSystemTest, PendingWaitsEndWithTheirOwnerOrTheirHandle) {
    struct Case {
        const char* what;
        // Takes the fixture as a parameter and reads wait when called, since the loop may have
        // replaced it.
        std::function<void(WaitSystemTest&, engine::RoutineHandle)> end;
        Calls ran;  // a second wait, started beside the ended one
    };
    const Case cases[] = {
        {"cancelled by its handle",
         [](WaitSystemTest& t, engine::RoutineHandle h) { t.wait->StopRoutine(h); },
         {"other"}},
        {"the wait system disabled",
         [](WaitSystemTest& t, engine::RoutineHandle) { t.wait->SetEnabled(false); },
         {}},
        {"its entity destroyed",
         [](WaitSystemTest& t, engine::RoutineHandle) { engine::Object::Destroy(t.wait->GetEntity()); },
         {}},
    };
    for (const Case& k : cases) {
        Trace().clear();
        // A case that destroys the entity takes the wait system with it, so a case placed after it
        // needs a new one.
        if (!wait->IsAlive())
            wait = engine::Entity::Create("system")->AddComponent<framework::WaitSystem>();
        // The disabling case leaves the system switched off for the next one.
        wait->SetEnabled(true);
        // Destruction takes effect at the end of the frame: end the wait
        // well before it is due.
        const engine::RoutineHandle handle = wait->WaitRoutine(0.5f, Record("ended"));
        wait->WaitRoutine(0.5f, Record("other"));
        Step();
        k.end(*this, handle);
        // Counted from the start of the wait, this covers frames 2 to 5 and so passes frame 4,
        // where the 0.5 s would end.
        Step(4);
        EXPECT_EQ(Trace(), k.ran) << k.what;
    }
}

TEST_F(WaitSystemTest, ABoundCallbackIsSkippedOnceItsTargetIsGoneWhileAFreeOneRuns) {
    engine::Entity* target = engine::Entity::Create("target");
    engine::Entity* keeper = engine::Entity::Create("keeper");
    wait->WaitRoutine(0.25f,
                      engine::Action(target, [] { Trace().push_back("bound to a destroyed target"); }));
    wait->WaitRoutine(0.25f, engine::Action(keeper, [] { Trace().push_back("bound to a live target"); }));
    wait->WaitRoutine(0.25f, engine::Action([] { Trace().push_back("free"); }));
    // Gone by the end of the first frame, one frame before the callbacks are due.
    engine::Object::Destroy(target);
    Step(2);
    EXPECT_EQ(Trace(), (Calls{"bound to a live target", "free"}));
    EXPECT_EQ(Errors(), 0);
}

// Records the step it receives; optionally changes it or the service's list.
class Updater : public framework::IUpdater {
  public:
    explicit Updater(std::string name, std::function<void(float&)> act = nullptr)
        : name_(std::move(name)), act_(std::move(act)) {}
    void OnUpdate(float& deltaTime) override {
        // Written before act_ runs, so it shows the step as received. The text is cut to four
        // characters, not rounded: 0.125 gives 0.12 and 0.0625 gives 0.06.
        Trace().push_back(name_ + "=" + std::to_string(deltaTime).substr(0, 4));
        if (act_)
            act_(deltaTime);
    }

  private:
    std::string name_;
    std::function<void(float&)> act_;
};

TEST(TimeService, TheTimeStepIsSharedWithinATickAndRestartsFromTheFrameStepNextTick) {
    Trace().clear();
    framework::TimeService service;
    Updater halver("halver", [](float& dt) { dt *= 0.5f; });
    Updater after("after");
    service.Register(&halver);
    service.Register(&after);
    // halver receives 1 and leaves 0.5 for after; the second tick starts from 1 again, not from
    // 0.5.
    service.UpdateFromMono(1.f);
    service.UpdateFromMono(1.f);
    EXPECT_EQ(Trace(), (Calls{"halver=1.00", "after=0.50", "halver=1.00", "after=0.50"}));
}

TEST(TimeService, RegistrationsAndRemovalsCountByOccurrenceAndTakeEffectWithinTheTick) {
    framework::TimeService service;
    Updater twice("twice"), next("next"), skipped("skipped"), last("last");
    Updater joiner("joiner");
    Updater adder("adder", [&](float&) { service.Register(&joiner); });
    Updater remover("remover", [&](float&) { service.UnRegister(&remover); });
    struct Case {
        const char* what;
        std::vector<framework::IUpdater*> registered;
        std::function<void()> before;
        Calls ticked;
    };
    // With {adder, next}, joiner is appended during the tick and still gets its turn at the end.
    // With {remover, skipped, last}, skipped moves up into the place just visited, so the walk
    // goes on to last.
    const std::vector<Case> cases = {
        {"registered twice: ticked twice",
         {&twice, &twice, &next},
         nullptr,
         {"twice=1.00", "twice=1.00", "next=1.00"}},
        {"one UnRegister removes one of two",
         {&twice, &twice, &next},
         [&] { service.UnRegister(&twice); },
         {"twice=1.00", "next=1.00"}},
        {"registered during the tick: ticked in it",
         {&adder, &next},
         nullptr,
         {"adder=1.00", "next=1.00", "joiner=1.00"}},
        {"removed during the tick: the next one is passed over",
         {&remover, &skipped, &last},
         nullptr,
         {"remover=1.00", "last=1.00"}},
    };
    for (const Case& k : cases) {
        // One UnRegister takes out one occurrence, so the loop goes on until the list is empty,
        // duplicates included.
        while (!service.Updaters().empty())
            service.UnRegister(service.Updaters().front());
        for (framework::IUpdater* u : k.registered)
            service.Register(u);
        if (k.before)
            k.before();
        Trace().clear();
        service.UpdateFromMono(1.f);
        EXPECT_EQ(Trace(), k.ticked) << k.what;
    }
}

struct TimeServiceMonoTest : framework::testing::FrameworkTest {};

TEST_F(TimeServiceMonoTest, TicksWithTheFrameStepOnlyWhileEnabled) {
    auto* mono = engine::Entity::Create("time")->AddComponent<framework::TimeServiceMono>();
    Updater updater("u");
    mono->Register(&updater);
    Step(2);
    mono->SetEnabled(false);
    Step();
    mono->SetEnabled(true);
    mono->UnRegister(&updater);
    Step();
    // Four frames give two entries: the third ran with the component disabled, the fourth after
    // the updater was removed.
    EXPECT_EQ(Trace(), (Calls{"u=0.12", "u=0.12"}));
}

TEST_F(TimeServiceMonoTest, TicksWithGameTimeSoAPauseStopsTheUpdaters) {
    auto* mono = engine::Entity::Create("time")->AddComponent<framework::TimeServiceMono>();
    Updater updater("u");
    mono->Register(&updater);
    // Frames of 0.125 s: paused (time scale 0) the updaters get no time at all.
    for (const float scale : {0.f, 0.5f, 1.f}) {
        rt.Time().timeScale = scale;
        // A scale of 0 still calls the updater, with a step of 0; a scale of 0.5 gives 0.0625 and
        // 1 gives 0.125.
        Step();
    }
    EXPECT_EQ(Trace(), (Calls{"u=0.00", "u=0.06", "u=0.12"}));
    // The component belongs to the fixture's runtime and outlives this function, while updater is
    // a local, so its pointer is taken out first.
    mono->UnRegister(&updater);
}

}  // namespace
