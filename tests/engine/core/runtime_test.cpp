/*
 * Drives whole frames through Runtime::Step and compares what the components, hooks and routines
 * did, and in which order. Recorder components and hooks append lines to the fixture's trace
 * through a file-level pointer, and the tests expect exact sequences for batches, deferred
 * destruction, activation, exceptions and scaled time. The last part needs no trace: it counts
 * calls to check that each class is sent the frame messages it implements, including after a
 * component is disabled or destroyed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

using namespace engine;

namespace {

// Set by the fixture for the length of one test and null otherwise, when Trace does nothing.
std::vector<std::string>* g_trace = nullptr;

void Trace(const std::string& s) {
    if (g_trace)
        g_trace->push_back(s);
}

class Recorder : public Behaviour {
  public:
    std::string tag;
    bool throwInUpdate = false;
    void Awake() override { Trace(tag + ".Awake"); }
    void OnEnable() override { Trace(tag + ".OnEnable"); }
    void Start() override { Trace(tag + ".Start"); }
    void FixedUpdate() override { Trace(tag + ".FixedUpdate"); }
    void Update() override {
        // Traced before the throw, so a failing Update still leaves its line.
        Trace(tag + ".Update");
        if (throwInUpdate)
            throw std::runtime_error("boom");
    }
    void LateUpdate() override { Trace(tag + ".LateUpdate"); }
    void OnDisable() override { Trace(tag + ".OnDisable"); }
    void OnDestroy() override { Trace(tag + ".OnDestroy"); }
};

// Hides its own entity from its creation hook, as a panel that starts
// closed does.
class HidesItselfOnAwake : public Recorder {
  public:
    // Set in the constructor, so the tag is there even if Awake runs before AddComponent returns.
    HidesItselfOnAwake() { tag = "h"; }
    void Awake() override {
        // Traces first. The entity is then hidden before the component was enabled, so OnEnable
        // has to wait until it is shown.
        Recorder::Awake();
        GetEntity()->SetActive(false);
    }
};

// Takes the name by value, because the coroutine outlives the call that made it. A reference would
// dangle after the first wait.
Routine Ticker(std::string name) {
    Trace(name + ".routine-start");
    co_await NextFrame{};
    Trace(name + ".routine-frame");
    co_await EndOfFrame{};
    Trace(name + ".routine-eof");
    // Reached at the end of a frame, whose fixed steps are over, so the routine goes on in the
    // next frame that has one.
    co_await FixedStep{};
    Trace(name + ".routine-fixed");
}

struct RuntimeTest : ::testing::Test {
    engine::EngineContext engine_;
    engine::Runtime& rt = engine_.GetRuntime();
    std::vector<std::string> trace;
    void SetUp() override {
        rt.Scenes().CreateScene("test");
        g_trace = &trace;
    }
    void TearDown() override { g_trace = nullptr; }
    // The tag is set after AddComponent returns, so a hook that runs inside that call traces an
    // empty tag. Tests that compare Awake lines therefore use a batch or an inactive entity, or
    // clear the trace afterwards.
    Recorder* Make(const std::string& tag, Entity* e = nullptr) {
        if (!e)
            e = Entity::Create(tag);
        auto* r = e->AddComponent<Recorder>();
        r->tag = tag;
        return r;
    }
};

TEST_F(RuntimeTest, FrameOrderOfHooksAndRoutinesOverThreeFrames) {
    rt.AddHook(FramePhase::FixedStep, [&] { Trace("physics"); });
    rt.AddHook(FramePhase::Render, [&] { Trace("render"); });
    Recorder* a;
    {
        // While the batch is open the creation hooks are held back. Its destructor at the end of
        // the block runs them, by which time the tag is set.
        Runtime::ActivationBatch batch(rt);
        a = Make("a");
    }
    // With the batch closed, Awake/OnEnable have run but nothing started.
    EXPECT_EQ(trace, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    trace.clear();
    // Runs up to the first wait, so "routine-start" comes ahead of everything in the first frame.
    a->StartRoutine(Ticker("r"));
    rt.Step(0.02);
    rt.Step(0.02);
    rt.Step(0.02);
    // Each Step of 0.02 s holds exactly one fixed step. The routine starts to wait for one at the
    // end of frame 1, so "routine-fixed" falls in frame 2, after the physics hook.
    const std::vector<std::string> expected = {
        "r.routine-start",
        // frame 1: Start, one fixed step, Update, routines, LateUpdate, render
        "a.Start", "a.FixedUpdate", "physics", "a.Update", "r.routine-frame", "a.LateUpdate", "render",
        "r.routine-eof",
        // frame 2
        "a.FixedUpdate", "physics", "r.routine-fixed", "a.Update", "a.LateUpdate", "render",
        // frame 3
        "a.FixedUpdate", "physics", "a.Update", "a.LateUpdate", "render"};
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(rt.Time().frameCount, 3);
}

TEST_F(RuntimeTest, CreationHooksOfABatchRunInHierarchyOrderBeforeAnyStart) {
    {
        Runtime::ActivationBatch batch(rt);
        Entity* root = Entity::Create("root");
        Entity* child = Entity::Create("child", &root->GetTransform());
        Entity* second = Entity::Create("second");
        // Components added in an order unlike the hierarchy's.
        Make("second", second);
        Make("child", child);
        Make("root", root);
        Entity* hidden = Entity::Create("hidden");
        // Made inactive before it gets its component, so closing the batch must not wake it.
        hidden->SetActive(false);
        Make("hidden", hidden);
        EXPECT_TRUE(trace.empty());
    }
    rt.Step(0.01);
    // Three visible entities give 6 lines of Awake and OnEnable and then 3 of Start, 9 in all. The
    // rest of the step isn't compared here.
    const std::vector<std::string> head(trace.begin(), trace.begin() + 9);
    EXPECT_EQ(head, (std::vector<std::string>{"root.Awake", "root.OnEnable", "child.Awake", "child.OnEnable",
                                              "second.Awake", "second.OnEnable", "root.Start", "child.Start",
                                              "second.Start"}));
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "hidden.Awake"), 0);
}

TEST_F(RuntimeTest, RefEmptiesOnlyAfterTheDeferredDestructionAtTheEndOfTheFrame) {
    Recorder* r = Make("x");
    Entity* child = Entity::Create("child", &r->GetEntity()->GetTransform());
    Recorder* childRec = Make("c", child);
    Ref<Recorder> ref(r);
    Ref<Recorder> childRef(childRec);
    Ref<Entity> entityRef(r->GetEntity());
    // Gets the Start calls out of the way and leaves 0.01 s accumulated. The next Step of 0.01
    // completes a fixed step of 0.02, which is why FixedUpdate is in the expected trace.
    rt.Step(0.01);
    // Only marks the entity. The component and the child stay usable until the end of the next
    // Step.
    Object::Destroy(r->GetEntity());
    EXPECT_TRUE(ref) << "destruction is deferred to the end of the frame";
    EXPECT_TRUE(r->GetEntity()->IsDestroyPending());
    trace.clear();
    rt.Step(0.01);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef) << "children go with their parent";
    EXPECT_FALSE(entityRef);
    EXPECT_EQ(ref, nullptr);
    // The frame still ran its hooks on the doomed entity, then tore it down.
    EXPECT_EQ(trace, (std::vector<std::string>{"x.FixedUpdate", "c.FixedUpdate", "x.Update", "c.Update",
                                               "x.LateUpdate", "c.LateUpdate", "x.OnDisable", "x.OnDestroy",
                                               "c.OnDisable", "c.OnDestroy"}));
}

TEST_F(RuntimeTest, ActivationTogglesEnableHooksAndAwakeRunsOnce) {
    Entity* e = Entity::Create("e");
    // Inactive before the component is added, so Awake waits for the first activation.
    e->SetActive(false);
    Recorder* r = Make("r", e);
    EXPECT_FALSE(r->HasAwoken());
    e->SetActive(true);
    e->SetActive(false);
    e->SetActive(true);
    // Disabling the component gives the same OnDisable as hiding its entity. Awake shows up once,
    // although the entity was activated twice.
    r->SetEnabled(false);
    EXPECT_EQ(trace, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.OnDisable", "r.OnEnable",
                                               "r.OnDisable"}));
}

TEST_F(RuntimeTest, AThrowingHookIsLoggedAndTheOthersStillRun) {
    ScopedLogCapture log;
    Recorder* bad = Make("bad");
    bad->throwInUpdate = true;
    Make("good");
    rt.Step(0.01);
    // "good" was made after "bad", so its Update shows that the walk went on past the exception.
    EXPECT_NE(std::find(trace.begin(), trace.end(), "good.Update"), trace.end());
    EXPECT_TRUE(log->Contains("Recorder.Update failed on 'bad': boom"));
}

TEST_F(RuntimeTest, TimeScaleAndFixedStepsFollowGameTime) {
    Make("t");
    rt.Time().timeScale = 0.5f;
    int fixed = 0;
    rt.AddHook(FramePhase::FixedStep, [&] { ++fixed; });
    // Each frame counts as 0.04 * 0.5 = 0.02 s of game time, exactly one fixed step, so ten frames
    // make ten steps. Without the scale there would be twenty.
    for (int i = 0; i < 10; ++i)
        rt.Step(0.04);  // 0.4 s real, 0.2 s game
    EXPECT_NEAR(rt.Time().time, 0.2, 1e-6);
    EXPECT_NEAR(rt.Time().unscaledTime, 0.4, 1e-6);
    EXPECT_EQ(fixed, 10);
    EXPECT_FLOAT_EQ(rt.Time().deltaTime, 0.02f);
}

TEST_F(RuntimeTest, AComponentThatHidesItsEntityInAwakeStartsOnceShown) {
    struct Case {
        const char* name;
        bool inBatch;  // built like a scene load, or added to a live entity
    };
    for (const Case c : {Case{"added", false}, Case{"batch", true}}) {
        SCOPED_TRACE(c.name);
        trace.clear();
        Entity* e = Entity::Create(c.name);
        {
            // The optional opens a batch in one of the cases only, yet closes it at the end of the
            // block in both, before the Step.
            std::optional<Runtime::ActivationBatch> batch;
            if (c.inBatch)
                batch.emplace(rt);
            e->AddComponent<HidesItselfOnAwake>();
        }
        rt.Step(0.01);
        EXPECT_FALSE(e->ActiveSelf());
        EXPECT_EQ(trace, std::vector<std::string>{"h.Awake"}) << "hidden before it was enabled";

        trace.clear();
        e->SetActive(true);
        rt.Step(0.01);
        // Three steps of 0.01 run per case. In the first case the visible step brings the sum to
        // 0.02 and a fixed step is due. The 0.01 left over shifts the second case, where it falls
        // due while the entity is hidden.
        std::erase(trace, "h.FixedUpdate");  // due or not by the accumulated time
        EXPECT_EQ(trace, (std::vector<std::string>{"h.OnEnable", "h.Start", "h.Update", "h.LateUpdate"}));
        // The next case needs the entity gone, and the Step after this carries out the
        // destruction.
        Object::Destroy(e);
        rt.Step(0.01);
    }
}

}  // namespace

namespace {

// Kept outside the component, because the test destroys it and reads the count afterwards.
int g_lateCalls = 0;
struct OnlyLate : Behaviour {
    void LateUpdate() override { ++g_lateCalls; }
};
struct UpdatesInBase : Behaviour {
    void Update() override { ++calls; }
    int calls = 0;
};
// Has no override of its own. The one in its base must still be found.
struct InheritsUpdate : UpdatesInBase {};
// The protected override can't be named from outside the class, so the detection has to count it
// without access to it.
struct HidesItsFixedUpdate : Behaviour {
    int calls = 0;

  protected:
    void FixedUpdate() override { ++calls; }
};

}  // namespace

// The messages a class implements are read from the class itself: an
// override anywhere below Behaviour counts, one out of reach counts (the
// safe side), and what only Behaviour declares is never sent.
static_assert(detail::FrameMessagesOf<OnlyLate>() == kLateUpdateMessage);
static_assert(detail::FrameMessagesOf<InheritsUpdate>() == kUpdateMessage);
static_assert(detail::FrameMessagesOf<HidesItsFixedUpdate>() == kFixedUpdateMessage);
static_assert(detail::FrameMessagesOf<Behaviour>() == 0);

TEST(RuntimeFrameMessages, EachMessageReachesTheClassesThatImplementIt) {
    EngineContext engine;
    Runtime& rt = engine.GetRuntime();
    g_lateCalls = 0;
    // The cast picks the overload that takes a Scene. A bare nullptr would fit the one that takes
    // a parent Transform as well.
    Entity* e = Entity::Create("e", static_cast<Scene*>(nullptr));
    auto* late = e->AddComponent<OnlyLate>();
    auto* inherited = e->AddComponent<InheritsUpdate>();
    auto* hidden = e->AddComponent<HidesItsFixedUpdate>();
    // Made without its class known: every message is sent.
    auto* unknown = static_cast<InheritsUpdate*>(e->AttachComponent(std::make_unique<InheritsUpdate>()));
    // Has the same class as inherited but was attached as a ready-made object, so its mask isn't
    // narrowed to Update. The counts below show that both get the same Update calls.
    EXPECT_EQ(unknown->FrameMessages(), kAllFrameMessages);
    EXPECT_EQ(late->FrameMessages(), kLateUpdateMessage);

    for (int i = 0; i < 3; ++i)
        rt.Step(0.02);
    EXPECT_EQ(g_lateCalls, 3);
    EXPECT_EQ(inherited->calls, 3);
    EXPECT_EQ(unknown->calls, 3);
    EXPECT_EQ(hidden->calls, 3);

    // A receiver disabled, destroyed or re-enabled: the others go on, the
    // destroyed one gets this frame's messages and none after it.
    inherited->SetEnabled(false);
    Ref<OnlyLate> lateRef(late);
    Object::Destroy(late);
    rt.Step(0.02);
    EXPECT_FALSE(lateRef);
    inherited->SetEnabled(true);
    rt.Step(0.02);
    // Three frames, then the one in which it was destroyed, make 4. The inherited component missed
    // that frame but got the next, also 4, and the unknown one got all 5.
    EXPECT_EQ(g_lateCalls, 4);
    EXPECT_EQ(inherited->calls, 4);
    EXPECT_EQ(unknown->calls, 5);
}
