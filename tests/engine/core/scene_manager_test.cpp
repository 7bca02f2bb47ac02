// Scene loads through the scene manager with a loader written in code: a
// load that fails part way (an error or a throw) leaves nothing of what it
// built and keeps the scene that was loaded.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

using namespace engine;

namespace {

std::vector<std::string>* g_trace = nullptr;

class Part : public Behaviour {
  public:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void OnDestroy() override { Note("OnDestroy"); }

  private:
    void Note(const char* hook) {
        if (g_trace)
            g_trace->push_back(GetEntity()->Name() + "." + hook);
    }
};

struct SceneManagerTest : ::testing::Test {
    engine::EngineContext engine_;
    engine::Runtime& rt = engine_.GetRuntime();
    std::vector<std::string> trace;
    std::vector<Ref<Entity>> built;  // everything the loader made, kept or not
    ScopedLogCapture log;

    void SetUp() override {
        g_trace = &trace;
        // Builds a root with a child, each with a part, then ends as the
        // file name says.
        rt.Scenes().SetLoader([this](const std::string& path, Scene& scene) -> engine::Status {
            Entity* root = Entity::Create(path + " root", &scene);
            root->AddComponent<Part>();
            Entity* child = Entity::Create(path + " child", &root->GetTransform());
            child->AddComponent<Part>();
            built.emplace_back(root);
            built.emplace_back(child);
            if (path == "fails")
                return engine::Error{"fails: entities[1]: expected a part that loads"};
            if (path == "throws")
                throw std::runtime_error("no pool left");
            return {};
        });
        rt.Scenes().SetBuildList({"good", "fails", "throws"});
    }
    void TearDown() override {
        rt.Scenes().UnloadAll();
        g_trace = nullptr;
    }
};

TEST_F(SceneManagerTest, AFailedLoadLeavesNothingOfWhatItBuiltAndKeepsTheOldScene) {
    struct Case {
        const char* path;
        bool deferred;  // through LoadScene and the next frame, or LoadNow
        std::string error;
    };
    const Case cases[] = {
        {"fails", false, "Scene 'fails' couldn't be loaded: fails: entities[1]: expected a part that loads"},
        {"throws", false, "Scene 'throws' couldn't be loaded: throws: no pool left"},
        {"fails", true, "Scene 'fails' couldn't be loaded: fails: entities[1]: expected a part that loads"},
    };
    ASSERT_TRUE(rt.Scenes().LoadNow("good"));
    rt.Step(0.01);
    const std::vector<Ref<Entity>> good = built;
    const int64_t behaviours = rt.BehaviourCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.deferred ? " deferred" : ""));
        built.clear();
        trace.clear();
        log->Clear();
        if (c.deferred) {
            rt.Scenes().LoadScene(c.path);
        } else {
            EXPECT_FALSE(rt.Scenes().LoadNow(c.path));
        }
        rt.Step(0.01);

        EXPECT_EQ(log->Lines(LogLevel::Error), std::vector<std::string>{c.error});
        ASSERT_EQ(built.size(), 2u);
        for (const Ref<Entity>& e : built)
            EXPECT_FALSE(e) << "a half-built entity outlived its failed load";
        EXPECT_EQ(rt.BehaviourCount(), behaviours);
        // The old scene neither lost anything nor saw a hook of the new one.
        ASSERT_NE(rt.Scenes().ActiveScene(), nullptr);
        EXPECT_EQ(rt.Scenes().ActiveScene()->Name(), "good");
        EXPECT_EQ(rt.Scenes().SceneCount(), 1);
        EXPECT_EQ(rt.Scenes().ActiveScene()->EntityCount(), 2);
        for (const Ref<Entity>& e : good)
            EXPECT_TRUE(e);
        EXPECT_EQ(trace, (std::vector<std::string>{"good root.Update", "good child.Update"}));
    }
}

}  // namespace
