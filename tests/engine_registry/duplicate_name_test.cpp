// This executable's own static initialisers register two classes under one
// content name, as two game modules that both register a LevelController
// unqualified would. Kept out of every other test executable: the host of
// this process must refuse to start.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/app/Host.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Behaviour.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/reflect/Reflect.h"
#include "support/SceneFixture.h"

namespace registry_fault_pose {
class LevelController : public engine::Behaviour {};
LIMBER_REFLECT_CLASS(LevelController, engine::Behaviour);
}  // namespace registry_fault_pose

namespace registry_fault_rope {
class LevelController : public engine::Behaviour {};
LIMBER_REFLECT_CLASS(LevelController, engine::Behaviour);
class LevelData : public engine::content::DataAsset {};
LIMBER_REFLECT_CLASS(LevelData, engine::content::DataAsset);
}  // namespace registry_fault_rope

namespace registry_fault_pose {
// Within one file static initialisers run in order of definition, so registry_fault_rope registers
// LevelData first, the reverse of LevelController. Both expected ambiguity messages still name
// registry_fault_pose first, so their order must not follow the order of registration.
class LevelData : public engine::content::DataAsset {};
LIMBER_REFLECT_CLASS(LevelData, engine::content::DataAsset);
}  // namespace registry_fault_pose

// Holds a reference content fills with {"ref": id, "component": type}.
class RegistryFaultHolder : public engine::Behaviour {
  public:
    engine::Ref<engine::Behaviour> target;
    static void Reflect(engine::reflect::Registrar<RegistryFaultHolder>& r) {
        // The string is the key that scene content uses under "fields", and it also appears in the
        // expected error path "fields.target.component". Renaming it means changing the JSON and
        // that message in the second test too.
        r.Field("target", &RegistryFaultHolder::target);
    }
};
LIMBER_REFLECT_CLASS(RegistryFaultHolder, engine::Behaviour);

namespace {

using limber::testing::TempDir;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(RegistryFaultTest, HostRefusesToStartAndNamesBothClasses) {
    TempDir data;
    // The capture has to exist before Init runs, because the errors that Init logs are the
    // evidence read below.
    engine::ScopedLogCapture log;
    engine::app::HostOptions options;
    options.headless = true;
    options.frames = 1;
    options.dataDir = data.Path();
    engine::app::Host host(options);
    EXPECT_FALSE(host.Init());

    const std::vector<std::string> errors = log->Lines(engine::LogLevel::Error);
    std::string all;
    for (const std::string& line : errors)
        all += line + "\n";
    // One error line must hold all three parts: both qualified names and the quoted content name.
    // For LevelData that is registry_fault_pose::LevelData, registry_fault_rope::LevelData and
    // 'LevelData'. Two lines naming one class each would not pass.
    for (const char* name : {"LevelController", "LevelData"}) {
        SCOPED_TRACE(name);
        const std::string pose = std::string("registry_fault_pose::") + name;
        const std::string rope = std::string("registry_fault_rope::") + name;
        bool named = false;
        for (const std::string& line : errors)
            named = named || (Contains(line, pose) && Contains(line, rope) &&
                              Contains(line, std::string("'") + name + "'"));
        EXPECT_TRUE(named) << all;
    }
    // It stopped before touching anything of the run.
    EXPECT_TRUE(std::filesystem::is_empty(data.Path()));
}

// Every lookup of a contested name by content fails, saying it is ambiguous
// and naming both classes, rather than loading whichever linked first.
TEST(RegistryFaultTest, ContentNamingAContestedClassFailsAsAmbiguous) {
    TempDir root;
    std::filesystem::create_directories(root.Path() / "assets");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the library reads it.
    std::ofstream(root.Path() / "assets" / "level.json") << R"({"type": "LevelData", "fields": {}})";
    std::filesystem::create_directories(root.Path() / "templates");
    // The template's only component type is registered once, so the template itself is sound and
    // the override key in the third case is the only contested name.
    std::ofstream(root.Path() / "templates" / "holder.json")
        << R"({"entity": {"name": "Holder", "components": [{"type": "RegistryFaultHolder"}]}})";

    engine::EngineContext engine_;

    engine::Runtime& runtime = engine_.GetRuntime();
    engine::content::ContentLibrary& library =
        engine_.Provide(std::make_unique<engine::content::ContentLibrary>(root.Path().string()));
    engine::ScopedLogCapture log;
    library.Install(runtime.Scenes());

    // This is the part the three scene errors share. Each case puts the path to the offending
    // value in front, and the first two also append the value they got; the override case has no
    // such ending because the name is part of the path.
    const std::string both =
        "expected a type name that names one class; 'LevelController' is ambiguous: "
        "registry_fault_pose::LevelController and registry_fault_rope::LevelController both register it";
    struct Case {
        const char* what;
        const char* scene;
        std::string error;
    };
    // The cases cover three places where content can name a component class: a component's type,
    // the "component" part of a reference, and the path of a template override.
    const Case cases[] = {
        {"component type", R"({"entities": [{"name": "A", "components": [{"type": "LevelController"}]}]})",
         "s.json: entities[0].components[0].type: " + both + ", got \"LevelController\""},
        {"component reference",
         R"({"entities": [{"id": "a", "name": "A", "components": [{"type": "RegistryFaultHolder",
             "fields": {"target": {"ref": "a", "component": "LevelController"}}}]}]})",
         "s.json: entities[0].components[0].fields.target.component: " + both + ", got \"LevelController\""},
        {"override of a placed template",
         R"({"entities": [{"template": "templates/holder.json", "overrides": {"/LevelController": {}}}]})",
         "s.json: entities[0].overrides[\"/LevelController\"]: " + both},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case loads into a scene of its own, so whatever a failed load leaves behind cannot
        // affect the next one.
        engine::Scene& scene = runtime.Scenes().CreateScene(c.what);
        const engine::Status load =
            library.LoadSceneFromJson(nlohmann::json::parse(c.scene), "s.json", scene);
        EXPECT_FALSE(load);
        // The whole message is compared, so a change to either the path format or the wording
        // fails here.
        EXPECT_EQ(load.error(), c.error);
    }

    // Assets are looked up by the "type" in their own file, not through a scene. Only the
    // ambiguity part of the message is checked here.
    const auto asset = library.LoadAsset("assets/level.json");
    EXPECT_FALSE(asset);
    EXPECT_TRUE(Contains(asset.error(),
                         "'LevelData' is ambiguous: registry_fault_pose::LevelData and "
                         "registry_fault_rope::LevelData both register it"))
        << asset.error();
}

}  // namespace
