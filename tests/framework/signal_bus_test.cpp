/*
 * Checks which handlers a SignalBus calls, in what order and with what value, and how it copes
 * with handlers that fail, lose their target or change the subscriptions in mid-dispatch.
 * Listeners append to one shared trace when called, so the expected result of a Fire is a list
 * such as "a:7", "b:7". Subscriptions are made in several forms: a reflected method found by name
 * in the type registry, a member function pointer, and a callable with or without a target. The
 * fixture's log capture shows what the bus reports about handlers that could not finish or be
 * called.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "framework/FrameworkTest.h"
#include "framework/signals/SignalBus.h"

namespace {

using framework::SignalBus;
using framework::testing::Trace;

struct Ping : framework::ISignal {
    int value = 0;
};
// Has no handlers of its own; it shows that handlers of a base type are not called for a derived
// signal.
struct LoudPing : Ping {};
struct Pong : framework::ISignal {};

// Looks the method up by its registered name and returns the registry's own entry, not a copy, so
// callers can take its address. The class must already be registered; an unknown method name
// throws.
const engine::reflect::HandlerInfo& HandlerOf(const std::type_info& cls, const std::string& method) {
    const engine::reflect::ClassInfo* info = engine::reflect::TypeRegistry::Instance().Find(cls);
    for (const auto& h : info->handlers) {
        if (h.method == method)
            return h;
    }
    throw std::logic_error("no handler " + method);
}

// A handler target; marked methods reach the bus through their HandlerInfo,
// the way the container subscribes them.
class BusListener : public engine::Object {
  public:
    explicit BusListener(std::string name = "listener") : engine::Object(std::move(name)) {}
    // The trace entry is made before onPing runs, so whatever a nested Fire records comes after
    // it.
    void OnPing(Ping p) {
        Trace().push_back(Name() + ":" + std::to_string(p.value));
        p.value = -1;  // its own copy: later handlers must not see this
        if (onPing)
            onPing();
    }
    void OnAny(framework::ISignal) { Trace().push_back(Name() + ":any"); }
    void OnPong(Pong) { Trace().push_back(Name() + ":pong"); }
    void Explode(Ping) { throw std::runtime_error("handler exploded"); }

    // Runs in the middle of a dispatch when set; the last test uses it to change the bus from
    // inside a handler.
    std::function<void()> onPing;

    static void Reflect(engine::reflect::Registrar<BusListener>& r) {
        // These strings are the names HandlerOf searches for, and they appear in the expected
        // error lines, as in BusListener.Explode.
        r.Sub("OnPing", &BusListener::OnPing);
        r.Sub("OnAny", &BusListener::OnAny);
        r.Sub("OnPong", &BusListener::OnPong);
        r.Sub("Explode", &BusListener::Explode);
    }
};
LIMBER_REFLECT_CLASS(BusListener, void);

const engine::reflect::HandlerInfo* OnPing() {
    return &HandlerOf(typeid(BusListener), "OnPing");
}

struct SignalBusTest : ::testing::Test {
    SignalBusTest() { Trace().clear(); }
    // Declared before the listeners, so it is destroyed after them.
    SignalBus bus;
    BusListener a{"a"}, b{"b"}, c{"c"};
    engine::ScopedLogCapture log;

    std::vector<std::string> FirePing(int value = 7) {
        // Starts from an empty trace, so the returned list holds this dispatch alone.
        Trace().clear();
        Ping p;
        p.value = value;
        bus.Fire(p);
        return Trace();
    }
};

using Calls = std::vector<std::string>;

TEST_F(SignalBusTest, CallsInSubscriptionOrderOncePerSubscriptionAndUnSubRemovesEveryCopyOfThePair) {
    bus.Sub(typeid(Ping), &a, OnPing())
        .Sub(typeid(Ping), &b, OnPing())
        .Sub<Ping>(&c, &BusListener::OnPing)
        .Sub(typeid(Ping), &a, OnPing());
    EXPECT_EQ(FirePing(), (Calls{"a:7", "b:7", "c:7", "a:7"}));

    // One UnSub removes both entries of a, the first and the last, leaving two of four.
    bus.UnSub(typeid(Ping), &a, OnPing());
    EXPECT_EQ(FirePing(), (Calls{"b:7", "c:7"}));

    // Pairs that were never subscribed: another target, another method,
    // another type. Nothing changes.
    bus.UnSub(typeid(Ping), &a, OnPing())
        .UnSub(typeid(Ping), &b, &HandlerOf(typeid(BusListener), "Explode"))
        .UnSub(typeid(Pong), &b, OnPing());
    EXPECT_EQ(FirePing(), (Calls{"b:7", "c:7"}));
    EXPECT_EQ(bus.HandlerCount(typeid(Ping)), 2u);
}

TEST_F(SignalBusTest, FailingHandlersAreLoggedWithTheirNameAndTheRestStillRun) {
    bus.Sub(typeid(Ping), &a, OnPing())
        .Sub(typeid(Ping), &b, &HandlerOf(typeid(BusListener), "Explode"))
        // Subscribed under a type its parameter does not take: never called
        // with a value of the wrong type; each Fire reports it instead.
        .Sub(typeid(Ping), &a, &HandlerOf(typeid(BusListener), "OnPong"))
        .Sub(typeid(Ping), &c, OnPing());
    EXPECT_EQ(FirePing(), (Calls{"a:7", "c:7"}));
    const std::vector<std::string> errors = log->Lines(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("BusListener.Explode"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("'b'"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("handler exploded"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("BusListener.OnPong"), std::string::npos) << errors[1];
    EXPECT_NE(errors[1].find("does not fit"), std::string::npos) << errors[1];
}

TEST_F(SignalBusTest, EveryHandlerReceivesItsOwnCopy) {
    Ping seenBySecond;
    bus.Sub(typeid(Ping), &a, OnPing());  // sets its copy's value to -1
    // b runs after a has overwritten its own parameter, and must still see 42.
    bus.Sub<Ping>(&b, [&](Ping p) { seenBySecond = p; });
    Ping fired;
    fired.value = 42;
    bus.Fire(fired);
    EXPECT_EQ(seenBySecond.value, 42);
    EXPECT_EQ(fired.value, 42);
}

TEST_F(SignalBusTest, HandlersAreKeyedByTheExactTypeFiredUnder) {
    bus.Sub(typeid(framework::ISignal), &a, &HandlerOf(typeid(BusListener), "OnAny"))
        .Sub(typeid(Ping), &b, OnPing())
        .Sub(typeid(Pong), &c, &HandlerOf(typeid(BusListener), "OnPong"));
    struct Case {
        const char* fired;
        std::function<void()> fire;
        Calls expected;
    };
    // Default signals carry the value 0, hence b:0. LoudPing reaches no handler although Ping has
    // one, and OnAny, subscribed under ISignal, hears only the signal fired as ISignal.
    const std::vector<Case> cases = {
        {"Ping", [&] { bus.Fire(Ping{}); }, {"b:0"}},
        {"LoudPing, derived from Ping", [&] { bus.Fire(LoudPing{}); }, {}},
        {"Pong", [&] { bus.Fire(Pong{}); }, {"c:pong"}},
        {"ISignal itself", [&] { bus.Fire(framework::ISignal{}); }, {"a:any"}},
    };
    for (const Case& k : cases) {
        Trace().clear();
        k.fire();
        EXPECT_EQ(Trace(), k.expected) << k.fired;
    }
}

TEST_F(SignalBusTest, HandlersOfADestroyedTargetAreNeverCalledWhileFreeOnesRun) {
    auto doomed = std::make_unique<BusListener>("doomed");
    int freeCalls = 0;
    bus.Sub(typeid(Ping), doomed.get(), OnPing())
        .Sub<Ping>(doomed.get(), &BusListener::OnPing)
        .Sub<Ping>(doomed.get(), std::function<void(Ping)>([](Ping) { Trace().push_back("bound lambda"); }))
        .Sub<Ping>([&](Ping) { ++freeCalls; })
        .Sub(typeid(Ping), nullptr, OnPing())  // a marked method without a target
        .Sub(typeid(Ping), &a, OnPing());
    // The free lambda shows up in freeCalls instead; the marked method without a target is not run
    // and leaves no entry.
    EXPECT_EQ(FirePing(), (Calls{"doomed:7", "doomed:7", "bound lambda", "a:7"}));
    EXPECT_EQ(freeCalls, 1);

    // Destroyed without an UnSub: the bus has to find out by itself that the target is gone. The
    // six subscriptions shrink to three.
    doomed.reset();
    EXPECT_EQ(FirePing(), (Calls{"a:7"}));
    EXPECT_EQ(freeCalls, 2);
    // The dead target's three handlers are dropped; the one without a
    // target stays in its list.
    EXPECT_EQ(bus.HandlerCount(typeid(Ping)), 3u);
}

TEST_F(SignalBusTest, FireOfATypeWithoutHandlersDoesNothing) {
    bus.Fire(Pong{});
    EXPECT_EQ(bus.HandlerCount(typeid(Pong)), 0u);
    EXPECT_TRUE(Trace().empty());
    EXPECT_TRUE(log->Entries().empty());
}

// Changes to the list of the type being dispatched, from inside a handler.
TEST_F(SignalBusTest, SubAndUnSubDuringADispatchOfTheSameType) {
    struct Case {
        const char* what;
        std::function<void()> duringA;  // runs inside a's handler, the first of a, b
        Calls firstFire, secondFire;
    };
    const std::vector<Case> cases = {
        {"subscribing waits for the next Fire",
         [&] { bus.Sub(typeid(Ping), &c, OnPing()); },
         {"a:1", "b:1"},
         {"a:2", "b:2", "c:2"}},
        {"unsubscribing a later handler skips it at once",
         [&] { bus.UnSub(typeid(Ping), &b, OnPing()); },
         {"a:1"},
         {"a:2"}},
        {"unsubscribing itself", [&] { bus.UnSub(typeid(Ping), &a, OnPing()); }, {"a:1", "b:1"}, {"b:2"}},
        {"Clear stops the walk", [&] { bus.Clear(); }, {"a:1"}, {}},
        {"a nested Fire calls every handler once more; a sub inside it still waits",
         [&, done = false]() mutable {
             // The flag lives in the lambda, and the nested Fire reaches the same stored copy
             // through a.onPing. Without this check each nested Fire would start another, without
             // end.
             if (done)
                 return;  // one nesting level
             done = true;
             bus.Sub(typeid(Ping), &c, OnPing());
             Ping nested;
             nested.value = 9;
             // Runs to its end inside a's handler, so a:9 and b:9 come before the outer b:1. c,
             // though subscribed just above, gets neither 9 nor 1.
             bus.Fire(nested);
         },
         {"a:1", "a:9", "b:9", "b:1"},
         {"a:2", "b:2", "c:2"}},
    };
    for (const Case& k : cases) {
        bus.Clear();
        bus.Sub(typeid(Ping), &a, OnPing()).Sub(typeid(Ping), &b, OnPing());
        a.onPing = k.duringA;
        EXPECT_EQ(FirePing(1), k.firstFire) << k.what;
        // With the hook off, the second Fire shows only the lasting effect on the list.
        a.onPing = nullptr;
        EXPECT_EQ(FirePing(2), k.secondFire) << k.what;
    }
}

}  // namespace
