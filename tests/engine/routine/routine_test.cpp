/*
 * Checks when the engine resumes, ends and logs coroutines started on a behaviour. The coroutines
 * at the top are small probes that wait in different ways and leave marks, either strings in an
 * Events list or a counter. A test starts probes through the fixture's Host, steps the runtime a
 * known number of frames, and compares the marks with what those frames should have produced. The
 * probes keep raw pointers to their marks, so the list, flag or counter has to stay alive while
 * frames are stepped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

using namespace engine;

namespace {

struct Host : Behaviour {};

struct Events {
    std::vector<std::string> list;
    void Add(std::string s) { list.push_back(std::move(s)); }
};

Routine WaitThen(Events* ev, float seconds, std::string name) {
    co_await Seconds{seconds};
    ev->Add(name);
}

// Takes one frame per loop pass: with frames = 3, nothing is added after two steps and the mark
// appears in the third.
Routine CountFrames(Events* ev, int frames, std::string name) {
    for (int i = 0; i < frames; ++i)
        co_await NextFrame{};
    ev->Add(name);
}

// The throw comes after a wait, so the exception is raised while a frame is being stepped and not
// inside StartRoutine.
Routine Throws(Events* ev) {
    co_await NextFrame{};
    ev->Add("before-throw");
    throw std::runtime_error("routine exploded");
}

Routine Inner(Events* ev, bool fail) {
    ev->Add("inner-start");
    co_await NextFrame{};
    if (fail)
        throw std::runtime_error("inner failed");
    ev->Add("inner-end");
}

// An exception that escapes Inner surfaces at the co_await, so an ordinary try block catches it
// and Outer carries on to its last mark.
Routine Outer(Events* ev, bool fail) {
    ev->Add("outer-start");
    try {
        co_await Inner(ev, fail);
    } catch (const std::exception& e) {
        ev->Add(std::string("caught:") + e.what());
    }
    ev->Add("outer-end");
}

Routine CountEndsOfFrame(int* count, int limit) {
    for (int i = 0; i < limit; ++i) {
        co_await EndOfFrame{};
        ++*count;
    }
}

// Captures the address of the flag, not its value, so a change the test makes between frames is
// seen the next time the condition is evaluated.
Routine WaitUntilFlag(Events* ev, const bool* flag) {
    co_await Until{[flag] { return *flag; }};
    ev->Add("flag");
}

// Throws a std::exception or, with `plain`, something that is none.
Routine WaitOnThrowingCondition(Events* ev, bool plain) {
    co_await Until{[plain]() -> bool {
        if (plain)
            throw 7;
        throw std::runtime_error("condition exploded");
    }};
    // The condition throws for either value of plain, so this mark in the list would mean a failed
    // wait had been treated as met.
    ev->Add("resumed");
}

struct RoutineTest : ::testing::Test {
    engine::EngineContext engine_;
    // Refers to the runtime inside engine_, so engine_ has to stay declared above it: members are
    // initialised in declaration order.
    engine::Runtime& rt = engine_.GetRuntime();
    Events ev;
    Host* host = nullptr;
    void SetUp() override {
        rt.Scenes().CreateScene("test");
        host = Entity::Create("host")->AddComponent<Host>();
    }
    // Each step lasts 0.1 s, which is what turns waits given in seconds into frame counts in the
    // tests.
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            rt.Step(0.1);
    }
};

TEST_F(RoutineTest, ZeroAndNegativeWaitsNeverRunInsideTheStartCall) {
    for (float seconds : {0.f, -1.f}) {
        ev.list.clear();
        RoutineHandle h = host->StartRoutine(WaitThen(&ev, seconds, "done"));
        EXPECT_TRUE(h);
        EXPECT_TRUE(ev.list.empty()) << seconds;
        Frames(1);
        EXPECT_EQ(ev.list, std::vector<std::string>{"done"}) << seconds;
    }
}

TEST_F(RoutineTest, WaitsStartedTogetherRunInTheOrderTheirDelaysEnd) {
    // Started longest first, so resuming in starting order would give long, short, middle and fail
    // the comparison.
    host->StartRoutine(WaitThen(&ev, 0.35f, "long"));
    host->StartRoutine(WaitThen(&ev, 0.15f, "short"));
    host->StartRoutine(WaitThen(&ev, 0.25f, "middle"));
    std::vector<size_t> countAfterFrame;
    for (int i = 0; i < 5; ++i) {
        Frames(1);
        countAfterFrame.push_back(ev.list.size());
    }
    EXPECT_EQ(ev.list, (std::vector<std::string>{"short", "middle", "long"}));
    // 0.1 s frames: 0.15 ends in frame 2, 0.25 in frame 3, 0.35 in frame 4.
    EXPECT_EQ(countAfterFrame, (std::vector<size_t>{0, 1, 2, 3, 3}));
}

TEST_F(RoutineTest, StopByHandleEndsOnlyThatRoutine) {
    RoutineHandle a = host->StartRoutine(CountFrames(&ev, 2, "a"));
    host->StartRoutine(CountFrames(&ev, 2, "b"));
    // Both routines need two frames, so the stop is what keeps the first one's mark out of the
    // list.
    host->StopRoutine(a);
    EXPECT_FALSE(rt.Routines().IsRunning(a));
    Frames(3);
    EXPECT_EQ(ev.list, std::vector<std::string>{"b"});
}

TEST_F(RoutineTest, OwnerDeactivationDisablingOrDestructionEndsItsRoutines) {
    struct Case {
        const char* name;
        void (*end)(Host*);
    };
    const Case cases[] = {
        {"deactivate", [](Host* h) { h->GetEntity()->SetActive(false); }},
        {"disable", [](Host* h) { h->SetEnabled(false); }},
        {"destroy entity", [](Host* h) { Object::Destroy(h->GetEntity()); }},
        {"destroy component", [](Host* h) { Object::Destroy(h); }},
    };
    for (const Case& c : cases) {
        // A fresh list per case, so a mark left by one way of ending the owner cannot be mistaken
        // for another's.
        Events local;
        Host* owner = Entity::Create(c.name)->AddComponent<Host>();
        RoutineHandle h = owner->StartRoutine(CountFrames(&local, 2, "ran"));
        c.end(owner);
        // One frame more than the routine needs, so an empty list means it was ended, not that it
        // was still waiting.
        Frames(3);
        EXPECT_TRUE(local.list.empty()) << c.name;
        EXPECT_FALSE(rt.Routines().IsRunning(h)) << c.name;
        // Reactivating does not bring a routine back.
        if (std::string(c.name) == "deactivate") {
            owner->GetEntity()->SetActive(true);
            Frames(3);
            EXPECT_TRUE(local.list.empty());
        }
    }
}

TEST_F(RoutineTest, StartingOnAnInactiveEntityGivesAnEmptyHandleAndAnError) {
    ScopedLogCapture log;
    host->GetEntity()->SetActive(false);
    RoutineHandle h = host->StartRoutine(CountFrames(&ev, 1, "never"));
    EXPECT_FALSE(h);
    EXPECT_EQ(log->Count(LogLevel::Error, ""), 1);
    Frames(2);
    EXPECT_TRUE(ev.list.empty());
}

TEST_F(RoutineTest, AnExceptionEndsItsRoutineOnlyAndIsLogged) {
    ScopedLogCapture log;
    host->StartRoutine(Throws(&ev));
    host->StartRoutine(CountFrames(&ev, 2, "other"));
    Frames(3);
    EXPECT_EQ(ev.list, (std::vector<std::string>{"before-throw", "other"}));
    EXPECT_TRUE(log->Contains("routine exploded"));
    // One routine threw and the other ran to its end; neither may stay registered.
    EXPECT_EQ(rt.Routines().Count(), 0u);
}

TEST_F(RoutineTest, NestedRoutinesRunToCompletionAndPassTheirExceptionsUp) {
    for (bool fail : {false, true}) {
        ev.list.clear();
        host->StartRoutine(Outer(&ev, fail));
        // Covers Inner's single wait with one frame to spare, so the test does not fix the frame
        // in which Outer continues.
        Frames(2);
        if (fail) {
            EXPECT_EQ(ev.list, (std::vector<std::string>{"outer-start", "inner-start", "caught:inner failed",
                                                         "outer-end"}));
        } else {
            EXPECT_EQ(ev.list,
                      (std::vector<std::string>{"outer-start", "inner-start", "inner-end", "outer-end"}));
        }
    }
}

TEST_F(RoutineTest, UntilResumesOnTheFirstFrameItsPredicateHolds) {
    bool flag = false;
    host->StartRoutine(WaitUntilFlag(&ev, &flag));
    Frames(3);
    EXPECT_TRUE(ev.list.empty());
    flag = true;
    Frames(1);
    EXPECT_EQ(ev.list, std::vector<std::string>{"flag"});
}

TEST_F(RoutineTest, AThrowingWaitConditionEndsItsRoutineOnlyAndIsLogged) {
    // The second case throws an int, which carries no message, so the log line is expected to say
    // "unknown exception" instead.
    const std::vector<std::pair<bool, std::string>> cases = {
        {false, "failed in its wait condition: condition exploded"},
        {true, "failed in its wait condition: unknown exception"},
    };
    for (const auto& [plain, line] : cases) {
        SCOPED_TRACE(line);
        ScopedLogCapture log;
        ev.list.clear();
        host->StartRoutine(WaitOnThrowingCondition(&ev, plain));
        // Needs two frames, so its mark shows the scheduler kept going after the neighbouring
        // condition threw.
        host->StartRoutine(CountFrames(&ev, 2, "other"));
        Frames(3);
        EXPECT_EQ(ev.list, std::vector<std::string>{"other"});
        EXPECT_EQ(log->Count(LogLevel::Error, line), 1);
        EXPECT_EQ(rt.Routines().Count(), 0u);
    }
}

TEST_F(RoutineTest, ZeroWaitLoopAdvancesOneFramePerIteration) {
    host->StartRoutine(CountFrames(&ev, 3, "three"));
    Frames(2);
    EXPECT_TRUE(ev.list.empty());
    Frames(1);
    EXPECT_EQ(ev.list, std::vector<std::string>{"three"});
}

TEST_F(RoutineTest, EndOfFrameLoopAdvancesOneFramePerIteration) {
    // A wait for the end of the frame registered at the end of the frame
    // belongs to the next one: resumed in the same frame, this loop would run
    // all its steps at once (and an endless one would freeze the frame).
    int count = 0;
    // The limit is far above the three frames stepped, so a loop resumed within the same frame
    // would show as a count well above 1 after the first.
    host->StartRoutine(CountEndsOfFrame(&count, 1000));
    EXPECT_EQ(count, 0);
    std::vector<int> afterFrame;
    for (int i = 0; i < 3; ++i) {
        Frames(1);
        afterFrame.push_back(count);
    }
    EXPECT_EQ(afterFrame, (std::vector<int>{1, 2, 3}));
}

}  // namespace
