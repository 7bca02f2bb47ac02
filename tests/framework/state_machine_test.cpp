/*
 * Checks when a StateMachine leaves one state and enters the next, and which state is ticked in
 * between. MachineRig builds a machine on a runtime of its own; tests ask for states with
 * SetState, step whole frames and read the shared trace, where "A.exit@2" means that A was left
 * while the frame count was 2. An accepted request has two halves: the exit of the current state
 * and the new active name come inside the call, while the entry and the change of active state
 * come later from a routine, once the wait has passed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "framework/FrameworkTest.h"
#include "framework/state/StateMachine.h"

namespace {

using framework::testing::Trace;
using Calls = std::vector<std::string>;

// Records entries and exits with the frame they happen in, and counts ticks.
class RecordingState : public framework::State {
  public:
    std::string label;
    int updates = 0;
    int fixedUpdates = 0;
    void StateEnter() override { Record("enter"); }
    // Ticks are counted, not traced, so traces hold nothing but entries and exits.
    void StateUpdate() override { ++updates; }
    void StateFixedUpdate() override { ++fixedUpdates; }
    void StateExit() override { Record("exit"); }

  private:
    void Record(const char* what) {
        Trace().push_back(label + "." + what + "@" + std::to_string(engine::Time::FrameCount()));
    }
};
LIMBER_REFLECT_CLASS(RecordingState, framework::State);

// A machine with states A, B and C, plus a state listed under B before the
// B that counts, on a runtime of its own.
struct MachineRig {
    // Must stay ahead of rt, which is initialised from it.
    engine::EngineContext engine_;
    engine::Runtime& rt = engine_.GetRuntime();
    framework::StateMachine* machine = nullptr;
    RecordingState *a = nullptr, *b = nullptr, *c = nullptr, *shadowed = nullptr;

    MachineRig() {
        Trace().clear();
        rt.Scenes().CreateScene("test");
        // Lives until the constructor ends, so it spans both adding the components and filling the
        // state list.
        engine::Runtime::ActivationBatch batch(rt);
        engine::Entity* e = engine::Entity::Create("machine");
        machine = e->AddComponent<framework::StateMachine>();
        a = MakeState(e, "A");
        b = MakeState(e, "B");
        c = MakeState(e, "C");
        shadowed = MakeState(e, "shadowed");
        machine->states = {{"A", a}, {"B", shadowed}, {"B", b}, {"C", c}};
    }
    // Members are still alive in the destructor body, so the scenes are unloaded while the runtime
    // exists.
    ~MachineRig() { rt.Scenes().UnloadAll(); }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            rt.Step(framework::testing::kFrame);
    }
    static RecordingState* MakeState(engine::Entity* e, const std::string& label) {
        auto* s = e->AddComponent<RecordingState>();
        s->label = label;
        return s;
    }
};

struct StateMachineTest : ::testing::Test, MachineRig {
    // A member, so it starts capturing only after the MachineRig base has been built.
    engine::ScopedLogCapture log;
};

TEST_F(StateMachineTest, CreationGivesEveryStateItsMachineAndTheLaterOfTwoNamesWins) {
    for (RecordingState* s : {a, b, c, shadowed})
        EXPECT_EQ(s->StateMachine.Get(), machine) << s->label;
    machine->SetState("B", 0.f);
    EXPECT_TRUE(Trace().empty()) << "even a wait of 0 enters from the routine";
    Step();
    EXPECT_EQ(machine->ActiveState(), b);
    EXPECT_EQ(Trace(), (Calls{"B.enter@1"}));

    machine->SetState("missing", 0.f);
    Step(2);
    EXPECT_EQ(log->Count(engine::LogLevel::Error, "State does not exist"), 1);
    EXPECT_EQ(machine->ActiveState(), b);
    EXPECT_EQ(machine->ActiveStateName(), "B");
}

// Frame 1 enters A; each sequence starts after frame 2. A one-second wait is
// eight frames.
TEST(StateMachine, SwitchSequences) {
    struct Case {
        const char* what;
        std::function<void(MachineRig&)> run;
        Calls trace;
        std::string finalName;
        // A pointer to member, because each case runs on a rig that does not exist yet when the
        // table is built.
        RecordingState* MachineRig::*finalState;
    };
    const std::vector<Case> cases = {
        {"asking for the active state does nothing, not even an exit and re-entry",
         [](MachineRig& m) {
             m.machine->SetState("A", 1.f);
             m.Step(12);
         },
         {},
         "A",
         &MachineRig::a},
        {"B, then half a second later C: A exits twice, B is never entered, C a second after its call",
         [](MachineRig& m) {
             m.machine->SetState("B", 1.f);
             m.Step(4);
             // Made at frame 6, before B's entry was due at frame 10. A is still the active state,
             // so it is the one to exit again, and C enters at 6 + 8 = 14.
             m.machine->SetState("C", 1.f);
             m.Step(12);
         },
         {"A.exit@2", "A.exit@6", "C.enter@14"},
         "C",
         &MachineRig::c},
        {"B, then back to A before the entry: the pending entry is dropped, the last request wins",
         [](MachineRig& m) {
             m.machine->SetState("B", 1.f);
             m.Step(4);
             // A is still the active state, but the active name is already B, so this request is
             // not ignored as the one in the first case is.
             m.machine->SetState("A", 1.f);
             EXPECT_EQ(m.machine->ActiveStateName(), "A");
             m.Step(12);
         },
         {"A.exit@2", "A.exit@6", "A.enter@14"},
         "A",
         &MachineRig::a},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        MachineRig m;
        m.machine->SetState("A", 0.f);
        m.Step(2);
        // Removes A.enter@1, so the expected traces begin with the sequence itself.
        Trace().clear();
        k.run(m);
        EXPECT_EQ(Trace(), k.trace);
        EXPECT_EQ(m.machine->ActiveStateName(), k.finalName);
        EXPECT_EQ(m.machine->ActiveState(), m.*k.finalState);
    }
}

TEST_F(StateMachineTest, TheLeftStateKeepsItsTicksUntilTheNewOneIsEntered) {
    machine->SetState("A", 0.f);
    Step();
    machine->SetState("B", 1.f);
    EXPECT_EQ(machine->ActiveStateName(), "B");
    EXPECT_EQ(machine->ActiveState(), a);
    const int updatesBefore = a->updates;
    const int fixedBefore = a->fixedUpdates;
    // Updates run before routines: the entry frame still ticks A.
    Step(8);
    EXPECT_EQ(machine->ActiveState(), b);
    EXPECT_EQ(a->updates - updatesBefore, 8);
    // Fixed ticks are only asked to grow; their number per frame is not pinned here.
    EXPECT_GT(a->fixedUpdates, fixedBefore);
    EXPECT_EQ(b->updates, 0);
    Step();
    EXPECT_EQ(a->updates - updatesBefore, 8);
    EXPECT_EQ(b->updates, 1);
}

}  // namespace
