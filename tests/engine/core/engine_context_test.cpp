// The engine context: whole engines built and dropped at will, each with
// its own scenes, content, services and numbers, torn down in one order.
#include "engine/core/EngineContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/content/ContentLibrary.h"
#include "engine/content/DataAsset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Clock.h"
#include "engine/core/Entity.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/reflect/Reflect.h"

namespace engine {
namespace {

// The same content folder as the content library's tests use, so the scene and asset names below
// refer to those files.
const std::string kRoot = LIMBER_TEST_DATA_DIR "/content";

// Loads `scene` of the test content into `engine` through its build list,
// as the host does, and runs the frame in which it loads.
Scene& LoadInto(EngineContext& engine, const std::string& scene) {
    // The engine takes ownership, so the library lives as long as the engine does. It must be
    // installed before the scene is requested.
    auto& library = engine.Provide(std::make_unique<content::ContentLibrary>(kRoot));
    library.Install(engine.GetRuntime().Scenes());
    engine.GetRuntime().Scenes().LoadScene(scene);
    // LoadScene only requests the load; the scene becomes active in this frame, so ActiveScene may
    // be read only afterwards.
    engine.GetRuntime().Step(1.0 / 60.0);
    return *engine.GetRuntime().Scenes().ActiveScene();
}

// Leaves a trace in the first engine's scene, assets, prefs, input and random generator, destroys
// it, and looks for each trace in the second.
TEST(EngineContextTest, TwoEnginesOneAfterTheOtherShareNothing) {
    // Declared outside the block so that they outlive the first engine and can report that their
    // objects are gone.
    Ref<Entity> heroOfFirst;
    Ref<Object> configOfFirst;
    int entitiesOfFirst = 0;
    {
        EngineContext first;
        Scene& scene = LoadInto(first, "scenes/first.json");
        heroOfFirst = scene.FindEntity("Hero");
        ASSERT_TRUE(heroOfFirst);
        entitiesOfFirst = scene.EntityCount();
        configOfFirst = content::ContentLibrary::Current().LoadAsset("assets/config.json").value();
        ASSERT_TRUE(configOfFirst);
        Prefs::Current().SetInt("seen", 1);
        Input::Current().OnKeyDown("space");
        Random::Global().InitState(5);
        EXPECT_EQ(&Runtime::Current(), &first.GetRuntime());
    }
    // Gone with their engine, and no engine is left.
    EXPECT_FALSE(heroOfFirst);
    EXPECT_FALSE(configOfFirst);
    EXPECT_EQ(EngineContext::Current(), nullptr);
    EXPECT_THROW(Runtime::Current(), NoEngineContext);
    EXPECT_THROW(Prefs::Current(), NoEngineContext);

    EngineContext second;
    Scene& scene = LoadInto(second, "scenes/second.json");
    EXPECT_EQ(second.GetRuntime().Scenes().Scenes().size(), 1u);
    EXPECT_EQ(scene.FindEntity("Hero"), nullptr) << "the first engine's scene is not in the second";
    EXPECT_NE(scene.FindEntity("Watcher"), nullptr);
    EXPECT_GT(entitiesOfFirst, 0);
    // The second engine loads the asset afresh, in its own cache.
    Ref<Object> configOfSecond(content::ContentLibrary::Current().LoadAsset("assets/config.json").value());
    EXPECT_TRUE(configOfSecond);
    EXPECT_EQ(Prefs::Current().GetInt("seen", 0), 0);
    // Begins a frame first, so that a key press carried over from the first engine would have its
    // chance to show.
    Input::Current().BeginFrame();
    EXPECT_FALSE(Input::GetKey("space"));
    // The first engine was seeded with 5. Had its generator survived, the second engine's first
    // value would equal this one's.
    Random reseeded(5);
    EXPECT_NE(Random::Global().Value(), reseeded.Value()) << "the generator starts over at seed 0";
}

TEST(EngineContextTest, NestedEnginesAndScopedUseRestoreTheOneBefore) {
    EngineContext outer;
    // Shared with the engine, so the test can read the same clock directly and compare ticks.
    auto clock = std::make_shared<VirtualClock>(VirtualClock::DefaultStart);
    outer.SetClock(clock);
    {
        EngineContext inner;
        EXPECT_EQ(EngineContext::Current(), &inner);
        EXPECT_NE(&Runtime::Current(), &outer.GetRuntime());
        EXPECT_NE(Clock::Current().NowTicks(), clock->NowTicks()) << "the inner engine reads its own clock";
        {
            // Makes the outer engine current until the end of this block; its destructor brings
            // the inner one back.
            EngineContext::Use use(outer);
            EXPECT_EQ(&Runtime::Current(), &outer.GetRuntime());
            EXPECT_EQ(Clock::Current().NowTicks(), clock->NowTicks());
        }
        EXPECT_EQ(EngineContext::Current(), &inner);
    }
    EXPECT_EQ(EngineContext::Current(), &outer);
    // Find only looks and returns null for a service not made yet, whereas Get in the next line
    // creates it. Nothing above may touch the outer engine's Prefs, or this check fails.
    EXPECT_EQ(outer.Find<Prefs>(), nullptr) << "services are made on first use only";
    EXPECT_EQ(&outer.Get<Prefs>(), &Prefs::Current());
}

// Teardown records what it saw: scenes go while every service still exists,
// then services newest first.
std::vector<std::string>* g_teardown = nullptr;

// Writes its name on destruction, without checking the list pointer, so `g_teardown` must be set
// whenever one of these dies.
struct Recorder {
    std::string name;
    explicit Recorder(std::string n) : name(std::move(n)) {}
    ~Recorder() { g_teardown->push_back(name + " gone"); }
};
// Services are looked up by type, so two separate types are needed for both to exist side by side.
struct FirstService : Recorder {
    FirstService() : Recorder("first service") {}
};
struct SecondService : Recorder {
    SecondService() : Recorder("second service") {}
};

class TeardownProbe : public Behaviour {
  public:
    // Runs during the engine's teardown. Require and Find must still work at that point; a service
    // destroyed too early would make Find return null and change the recorded line.
    void OnDestroy() override {
        EngineContext& engine = EngineContext::Require();
        const bool both = engine.Find<FirstService>() && engine.Find<SecondService>();
        g_teardown->push_back(both ? "behaviour destroyed, services there" : "behaviour destroyed too late");
    }
};

TEST(EngineContextTest, TeardownUnloadsScenesFirstThenServicesNewestFirst) {
    std::vector<std::string> seen;
    // Set before the engine exists and cleared only after its block has ended, because the lines
    // of interest are written by its destructor.
    g_teardown = &seen;
    {
        EngineContext engine;
        engine.Provide(std::make_unique<FirstService>());
        engine.Provide(std::make_unique<SecondService>());
        engine.GetRuntime().Scenes().CreateScene("probe");
        Entity::Create("Probe")->AddComponent<TeardownProbe>();
        engine.GetRuntime().Step(1.0 / 60.0);
    }
    g_teardown = nullptr;
    // FirstService was provided before SecondService, so it is the last to go.
    EXPECT_EQ(seen, (std::vector<std::string>{"behaviour destroyed, services there", "second service gone",
                                              "first service gone"}));
}

TEST(EngineContextTest, ProvidingAServiceAgainReplacesAndDestroysTheOldOne) {
    std::vector<std::string> seen;
    g_teardown = &seen;
    {
        EngineContext engine;
        FirstService& old = engine.Provide(std::make_unique<FirstService>());
        // Renamed so that its line can be told from that of its replacement, which keeps "first
        // service".
        old.name = "old";
        FirstService& fresh = engine.Provide(std::make_unique<FirstService>());
        // The old service is already destroyed once the second Provide has returned, not later
        // with the engine.
        EXPECT_EQ(seen, std::vector<std::string>{"old gone"});
        EXPECT_EQ(engine.Find<FirstService>(), &fresh);
    }
    g_teardown = nullptr;
    EXPECT_EQ(seen, (std::vector<std::string>{"old gone", "first service gone"}));
}

}  // namespace
}  // namespace engine
