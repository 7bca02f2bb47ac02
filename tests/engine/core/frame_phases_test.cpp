// The frame's phase table: every phase's hooks at their place among the
// built-in work, order keys within a phase, changes to the hook lists while
// they are being dispatched, and the fixed-step interpolation fraction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

using namespace engine;

namespace {

// The hooks reach the running test's trace through this pointer, since a component or a coroutine
// has no access to the fixture. It is null outside a test, and Trace then drops the line.
std::vector<std::string>* g_trace = nullptr;

void Trace(const std::string& s) {
    if (g_trace)
        g_trace->push_back(s);
}

// Stands for the built-in work of the phases. Its lines are named apart from the hooks' ("Update"
// against "Update-hook"), so the trace shows which of the two came first.
class Recorder : public Behaviour {
  public:
    void Start() override { Trace("Start"); }
    void FixedUpdate() override { Trace("FixedUpdate"); }
    void Update() override { Trace("Update"); }
    void LateUpdate() override { Trace("LateUpdate"); }
    void OnPostRender() override { Trace("OnPostRender"); }
};

// Both waits end within one Step: the first after Update, the second after rendering.
Routine FrameThenEnd() {
    co_await NextFrame{};
    Trace("routine-frame");
    co_await EndOfFrame{};
    Trace("routine-eof");
}

// Waits just once, so of the two fixed steps in the phase test only the first shows
// "routine-fixed".
Routine AtFixedStep() {
    co_await FixedStep{};
    Trace("routine-fixed");
}

struct FramePhasesTest : ::testing::Test {
    // Declared before rt, which is bound to the runtime inside it. Members are initialised in the
    // order of their declaration.
    engine::EngineContext engine_;
    engine::Runtime& rt = engine_.GetRuntime();
    std::vector<std::string> trace;
    void SetUp() override {
        rt.Scenes().CreateScene("test");
        g_trace = &trace;
    }
    void TearDown() override { g_trace = nullptr; }
    // The lambda holds its own copy of the name, because it is called in later frames when the
    // argument is gone. The returned id is what RemoveHook takes.
    Runtime::HookId TraceHook(FramePhase phase, const std::string& name, int order = 0) {
        return rt.AddHook(
            phase, [name] { Trace(name); }, order);
    }
};

TEST_F(FramePhasesTest, EveryPhaseRunsItsHooksAtItsPlaceInTheFrame) {
    const std::vector<std::pair<FramePhase, std::string>> phases = {
        {FramePhase::Input, "Input"},          {FramePhase::Start, "Start-hook"},
        {FramePhase::FixedStep, "FixedStep"},  {FramePhase::Update, "Update-hook"},
        {FramePhase::Routines, "Routines"},    {FramePhase::Animation, "Animation"},
        {FramePhase::Timeline, "Timeline"},    {FramePhase::Tweens, "Tweens"},
        {FramePhase::LateUpdate, "Late-hook"}, {FramePhase::IK, "IK"},
        {FramePhase::Render, "Render"},        {FramePhase::EndOfFrame, "EndOfFrame"},
    };
    // Registered in reverse: the phase decides the place, not the order of registration.
    for (auto it = phases.rbegin(); it != phases.rend(); ++it)
        TraceHook(it->first, it->second);
    auto* r = Entity::Create("e")->AddComponent<Recorder>();
    r->StartRoutine(FrameThenEnd());
    r->StartRoutine(AtFixedStep());
    rt.Step(0.04);  // two fixed steps of 0.02
    // The built-in work precedes the hooks of its phase: Start, FixedUpdate, Update and LateUpdate
    // each come before their hook, and "routine-frame" and "routine-eof" come before "Routines"
    // and "EndOfFrame". OnPostRender follows the Render hook. The pair FixedUpdate, FixedStep
    // appears twice because 0.04 s holds two steps of 0.02 s.
    const std::vector<std::string> expected = {
        "Input",       "Start",        "Start-hook",  "FixedUpdate", "FixedStep",     "routine-fixed",
        "FixedUpdate", "FixedStep",    "Update",      "Update-hook", "routine-frame", "Routines",
        "Animation",   "Timeline",     "Tweens",      "LateUpdate",  "Late-hook",     "IK",
        "Render",      "OnPostRender", "routine-eof", "EndOfFrame"};
    EXPECT_EQ(trace, expected);
}

TEST_F(FramePhasesTest, HooksOfAPhaseRunByOrderKeyThenByRegistration) {
    struct Case {
        std::vector<std::pair<std::string, int>> added;  // name, order key
        std::vector<std::string> expected;
    };
    // In the last case z (-1) goes first, then y (0), and the three hooks with key 5 keep the
    // order in which they were added: x1, x2, x3.
    const std::vector<Case> cases = {
        {{{"a", 0}, {"b", 0}, {"c", 0}}, {"a", "b", "c"}},
        {{{"late", 10}, {"early", -10}, {"mid", 0}}, {"early", "mid", "late"}},
        {{{"x1", 5}, {"y", 0}, {"x2", 5}, {"z", -1}, {"x3", 5}}, {"z", "y", "x1", "x2", "x3"}},
    };
    for (const Case& c : cases) {
        // A new engine for each case, so that hooks added by the case before can't run here. The
        // lines still land in the fixture's trace.
        engine::EngineContext own;
        engine::Runtime& local = own.GetRuntime();
        for (const auto& [name, order] : c.added)
            local.AddHook(
                FramePhase::Tweens, [name] { Trace(name); }, order);
        trace.clear();
        local.Step(0.01);
        EXPECT_EQ(trace, c.expected);
    }
}

TEST_F(FramePhasesTest, ChangesDuringADispatchFollowTheContract) {
    // Captured by reference and filled in when AddHook returns. The hook reads them only during
    // Step, when both ids are known.
    Runtime::HookId self = 0, victim = 0;
    bool addedOnce = false;
    TraceHook(FramePhase::Update, "first");
    self = rt.AddHook(FramePhase::Update, [&] {
        Trace("self");
        // The lambda goes on using its captures after this call, so the runtime has to keep a
        // running callable alive past its own removal.
        rt.RemoveHook(self);    // itself, while running
        rt.RemoveHook(victim);  // a later hook of the running walk
        // Keeps a second run from adding the hooks again, so a failed self-removal would show up
        // as one extra "self" and nothing more.
        if (!addedOnce) {
            addedOnce = true;
            TraceHook(FramePhase::Update, "added-same-phase", -100);  // first from the next frame on
            TraceHook(FramePhase::Render, "added-later-phase");       // this frame
            // Added and removed within the same dispatch, so it must show in neither frame.
            const Runtime::HookId gone = TraceHook(FramePhase::Update, "added-then-removed");
            rt.RemoveHook(gone);
        }
    });
    // Has the same key as "self" and is registered after it, so the walk hasn't reached it yet
    // when it is removed.
    victim = TraceHook(FramePhase::Update, "victim");
    TraceHook(FramePhase::Update, "last");

    rt.Step(0.01);
    // The Render hook runs in this same frame because the walk of its phase hadn't begun when it
    // was added.
    EXPECT_EQ(trace, (std::vector<std::string>{"first", "self", "last", "added-later-phase"}));
    trace.clear();
    rt.Step(0.01);
    EXPECT_EQ(trace, (std::vector<std::string>{"added-same-phase", "first", "last", "added-later-phase"}));
    rt.RemoveHook(self);  // gone already: nothing happens
    // 0 is the value the ids hold before any hook is added. Removing it has to be harmless, and
    // returning from the call is all that is checked.
    rt.RemoveHook(0);
}

TEST_F(FramePhasesTest, AFixedStepHookAddedInAStepFirstRunsInTheNextStep) {
    int steps = 0;
    // Every fixed step dispatches the phase anew. "joined" is added while step 1 is being
    // dispatched, so it misses that one and runs in steps 2 and 3.
    rt.AddHook(FramePhase::FixedStep, [&] {
        Trace("step" + std::to_string(++steps));
        if (steps == 1)
            TraceHook(FramePhase::FixedStep, "joined");
    });
    rt.Step(0.06);  // three fixed steps
    EXPECT_EQ(trace, (std::vector<std::string>{"step1", "step2", "joined", "step3", "joined"}));
}

TEST_F(FramePhasesTest, TheInterpolationFractionIsWhatIsLeftOfTheFixedStep) {
    struct Case {
        float fixedDelta;
        std::vector<double> frames;  // frame times
        int steps;                   // fixed steps over all frames
        float fraction;              // after the last frame
    };
    // The fraction is the time left over divided by the fixed step. Two frames of 1/60 s make
    // 0.0333 s: one step of 0.02 leaves 0.0133, which is 0.6667 of a step. The 1 s frame counts as
    // 0.3333 s: 16 steps take 0.32 and leave 0.0133 again.
    const std::vector<Case> cases = {
        {0.02f, {0.01}, 0, 0.5f},                   // no step yet
        {0.02f, {0.01, 0.01}, 1, 0.f},              // an exact fit leaves nothing
        {0.02f, {0.03}, 1, 0.5f},                   //
        {0.02f, {0.05}, 2, 0.5f},                   // two steps in one frame
        {0.02f, {1.0 / 60, 1.0 / 60}, 1, 0.6667f},  // display rate over fixed rate
        {0.005f, {1.0 / 60}, 3, 0.3333f},           // the rope's step
        {0.02f, {0.02, 0.02, 0.02}, 3, 0.f},
        {0.02f, {1.0}, 16, 0.6667f},  // clamped to the longest frame (1/3 s)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "fixed " << c.fixedDelta << ", " << c.frames.size()
                                          << " frames of " << c.frames.front());
        // A new engine starts with no accumulated time, so what one case leaves over can't add a
        // step to the next.
        engine::EngineContext own;
        engine::Runtime& local = own.GetRuntime();
        local.Time().fixedDeltaTime = c.fixedDelta;
        int steps = 0;
        local.AddHook(FramePhase::FixedStep, [&] { ++steps; });
        // Lies outside the valid range of 0 to 1, so the equality at the end fails if the
        // LateUpdate hook never ran.
        float duringLateUpdate = -1.f;
        local.AddHook(FramePhase::LateUpdate, [&] { duringLateUpdate = Time::FixedInterpolation(); });
        for (double dt : c.frames)
            local.Step(dt);
        EXPECT_EQ(steps, c.steps);
        EXPECT_NEAR(local.Time().fixedInterpolation, c.fraction, 1e-3);
        // The tolerance above would let a rounding residue such as -0.0005 pass, and these two
        // bounds don't. A fraction of 1 would mean a whole step was left undone.
        EXPECT_GE(local.Time().fixedInterpolation, 0.f);
        EXPECT_LT(local.Time().fixedInterpolation, 1.f);
        // The fraction is already final when LateUpdate runs, so code there may blend poses with
        // it.
        EXPECT_EQ(duringLateUpdate, local.Time().fixedInterpolation);
    }
}

}  // namespace
