/*
 * Checks how pooled objects are stored, told and handed out again, first with plain stack objects
 * and then with engine entities. The pools are reached through static calls, so their contents can
 * outlive a test, and the tests empty a pool before they rely on it. Pooled counts the calls it
 * gets on entering and leaving, which shows whether an object really went through the pool. The
 * scene tests send key presses, step frames and judge the pool by which entities exist and are
 * active.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/input/Input.h"
#include "framework/FrameworkTest.h"
#include "framework/pool/Pool.h"
#include "framework/pool/PoolController.h"
#include "framework/pool/PoolObjectMono.h"
#include "framework/pool/PoolWithSO.h"

namespace {

using framework::Pool;
using framework::PoolWithSO;

struct Pooled : framework::IPoolObject {
    explicit Pooled(std::string n) : name(std::move(n)) {}
    std::string name;
    int enters = 0;
    int exits = 0;
    void OnEnterPool() override { ++enters; }
    void OnExitPool() override { ++exits; }
};

struct Key {
    int value = 1;
};

TEST(Pool, HandsOutInTheOrderPutInAndTellsOnlyWhatWasPooled) {
    Pool<Pooled>::ForceClearAll();
    Pooled x("x"), y("y"), made("made");
    Pool<Pooled>::SetInPool(&x);
    // A second put of a pooled object still calls OnEnterPool, so enters goes to 2, but it adds no
    // second entry: with y the count is 2, not 3.
    Pool<Pooled>::SetInPool(&x);
    Pool<Pooled>::SetInPool(&y);
    EXPECT_EQ(x.enters, 2) << "told twice";
    EXPECT_EQ(Pool<Pooled>::Count(), 2u) << "stored once";

    auto make = [&] { return &made; };
    EXPECT_EQ(Pool<Pooled>::GetFromPool(make), &x);
    EXPECT_EQ(Pool<Pooled>::GetFromPool(make), &y);
    EXPECT_EQ(Pool<Pooled>::GetFromPool(make), &made);
    EXPECT_EQ(x.exits, 1);
    EXPECT_EQ(y.exits, 1);
    EXPECT_EQ(made.enters + made.exits, 0) << "a new object is returned untold";

    Pool<Pooled>::SetInPool(&y);
    Pool<Pooled>::ForceClearAll();
    EXPECT_EQ(Pool<Pooled>::GetFromPool(make), &made);
    EXPECT_EQ(y.exits, 1) << "clearing tells nobody";
}

TEST(PoolWithSO, KeysAreComparedByIdentityAndOnMissingFillsThePool) {
    using KeyedPool = PoolWithSO<Key, Pooled>;
    KeyedPool::ForceClearAll();
    const Key first, second;  // equal in value, two pools
    Pooled x("x"), made("made");
    KeyedPool::SetInPool(&first, &x);
    // Nothing is pooled under second, although first holds x. The callback stores made under
    // second and the lookup then takes it out, which is why made is told once on entering and once
    // on leaving.
    EXPECT_EQ(KeyedPool::GetFromPool(&second, [&] { KeyedPool::SetInPool(&second, &made); }), &made);
    EXPECT_EQ(made.enters, 1);
    EXPECT_EQ(made.exits, 1);
    // x is still pooled under first, so the callback is not needed and may be null here.
    EXPECT_EQ(KeyedPool::GetFromPool(&first, nullptr), &x);

    engine::ScopedLogCapture log;
    EXPECT_EQ(KeyedPool::GetFromPool(&first, [] {}), nullptr) << "onMissing put nothing in";
    EXPECT_EQ(log->Count(engine::LogLevel::Error, "PoolWithSO"), 1);
}

struct PoolSceneTest : framework::testing::FrameworkTest {
    PoolSceneTest() {
        Pool<framework::PoolObjectMono>::ForceClearAll();
        rt.AddHook(engine::FramePhase::Input, [this] { input.BeginFrame(); });
    }
    // Down and up both arrive before the frame is stepped, so one call is one complete press and
    // uses up one frame.
    void PressSpace() {
        input.OnKeyDown("space");
        input.OnKeyUp("space");
        Step();
    }
    std::vector<engine::Entity*> Named(const std::string& name) {
        std::vector<engine::Entity*> out;
        for (engine::Entity* root : rt.Scenes().ActiveScene()->RootEntities()) {
            if (root->Name() == name)
                out.push_back(root);
        }
        return out;
    }
    engine::InputState& input = engine_.Get<engine::InputState>();
};

TEST_F(PoolSceneTest, ADestroyedPooledComponentIsDroppedNotHandedOut) {
    auto* pooled = engine::Entity::Create("pooled")->AddComponent<framework::PoolObjectMono>();
    Pool<framework::PoolObjectMono>::SetInPool(pooled);
    EXPECT_FALSE(pooled->GetEntity()->ActiveSelf()) << "hidden while pooled";
    engine::Object::Destroy(pooled->GetEntity());
    // Destruction takes effect at the end of a frame, so the pool holds a dead component only
    // after this step.
    Step();
    auto* fresh = engine::Entity::Create("fresh")->AddComponent<framework::PoolObjectMono>();
    EXPECT_EQ(Pool<framework::PoolObjectMono>::GetFromPool([&] { return fresh; }), fresh);
}

TEST_F(PoolSceneTest, TheSampleControllerMakesOnePerPressAndReusesTheOldestAfterTwoSeconds) {
    engine::Entity* prototype = engine::Entity::Create("bullet");
    prototype->SetActive(false);
    auto* controller = engine::Entity::Create("controller")->AddComponent<framework::PoolController>();
    controller->ObjectTemplate = prototype->AddComponent<framework::PoolObjectMono>();

    // Three presses within two seconds (frames are 0.125 s): three copies.
    PressSpace();
    Step();
    PressSpace();
    Step();
    PressSpace();
    std::vector<engine::Entity*> copies = Named("bullet");
    ASSERT_EQ(copies.size(), 4u);  // the inactive prototype and three copies
    // The prototype was created first and shares its copies' name, so it is the front entry.
    copies.erase(copies.begin());
    for (engine::Entity* e : copies)
        EXPECT_TRUE(e->ActiveSelf());

    // Each goes back, hidden, two seconds after its press (16 frames).
    Step(12);  // frame 17: the first press was in frame 1
    EXPECT_EQ(copies[0]->ActiveSelf(), false);
    EXPECT_EQ(copies[1]->ActiveSelf(), true);
    // Up to frame 21. The second press was in frame 3 and the third in frame 5, so they are due
    // back in frames 19 and 21.
    Step(4);
    for (engine::Entity* e : copies)
        EXPECT_FALSE(e->ActiveSelf());

    // The next presses reuse them, oldest first, and make nothing new.
    PressSpace();
    PressSpace();
    EXPECT_EQ(Named("bullet").size(), 4u);
    EXPECT_EQ(copies[0]->ActiveSelf(), true);
    EXPECT_EQ(copies[1]->ActiveSelf(), true);
    EXPECT_EQ(copies[2]->ActiveSelf(), false);

    // copies[2] is still pooled at this point, so a count of 0 afterwards shows that the pool was
    // emptied.
    engine::Object::Destroy(controller->GetEntity());
    Step();
    EXPECT_EQ(Pool<framework::PoolObjectMono>::Count(), 0u) << "the controller empties its pool as it goes";
}

}  // namespace
