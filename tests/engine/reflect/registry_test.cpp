/*
 * Checks how component classes are registered by name and type, and how content uses those names.
 * Probe classes in two namespaces go into the process's table through macros, and a scene is
 * loaded and saved with them. Classes meant to collide are instead registered by hand into local
 * registries, so their faults stay out of the shared table. Registration itself reports nothing to
 * the caller; problems are collected and read afterwards through Faults() or Ambiguity(). The last
 * test reads a class of the engine itself, to check the content names of an enum field.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/content/ContentLibrary.h"
#include "engine/core/Behaviour.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/reflect/Reflect.h"

using namespace engine;
using engine::reflect::RegistrationFault;
using engine::reflect::TypeRegistry;
using nlohmann::json;

// Two modules with a class of one short name, each registered in the
// process's table under its qualified name.
namespace pose_probe {
class LevelController : public Behaviour {
  public:
    int silhouettes = 0;
    static void Reflect(reflect::Registrar<LevelController>& r) {
        r.Field("silhouettes", &LevelController::silhouettes);
    }
};
// The third argument is the name used in content. Under the bare class name this class and the one
// in rope_probe would contest "LevelController", and neither would load by it.
LIMBER_REFLECT_CLASS_AS(LevelController, engine::Behaviour, "pose_probe::LevelController");
}  // namespace pose_probe

namespace rope_probe {
class LevelController : public Behaviour {
  public:
    float ropeLength = 0;
    // Points at the class of the same short name in the other namespace, so a scene must give the
    // qualified component type to resolve it.
    Ref<pose_probe::LevelController> other;
    static void Reflect(reflect::Registrar<LevelController>& r) {
        r.Field("ropeLength", &LevelController::ropeLength).Field("other", &LevelController::other);
    }
};
LIMBER_REFLECT_CLASS_AS(LevelController, engine::Behaviour, "rope_probe::LevelController");
}  // namespace rope_probe

// Classes registered only into registries the tests build, never into the
// process's table.
namespace registry_a {
// The three Twin classes differ only in their namespace, so a clash between them comes from the
// registered name and from nothing else in the class.
class Twin : public Behaviour {};
class Base : public Behaviour {
  public:
    int speed = 0;
    static void Reflect(reflect::Registrar<Base>& r) { r.Field("speed", &Base::speed); }
};
class Derived : public Base {
  public:
    int count = 0;
    static void Reflect(reflect::Registrar<Derived>& r) { r.Field("count", &Derived::count); }
};
// Declares no member of its own: &Shadowing::speed is the inherited Base::speed, so the same field
// is registered at both levels of the hierarchy.
class Shadowing : public Base {
  public:
    static void Reflect(reflect::Registrar<Shadowing>& r) { r.Field("speed", &Shadowing::speed); }
};
// Registers one member twice under one name, a duplicate within a single class with no base
// involved.
class Repeating : public Behaviour {
  public:
    int count = 0;
    static void Reflect(reflect::Registrar<Repeating>& r) {
        r.Field("count", &Repeating::count).Field("count", &Repeating::count);
    }
};
}  // namespace registry_a
namespace registry_b {
class Twin : public Behaviour {};
}  // namespace registry_b
namespace registry_c {
class Twin : public Behaviour {};
}  // namespace registry_c

namespace {

using reflect::RegisterClass;
using Kind = RegistrationFault::Kind;

TEST(TypeRegistryTest, EachRegistrationFaultIsKeptAndNamesTheClasses) {
    struct Case {
        const char* what;
        // Runs against a registry made for this case alone, so the order and number of
        // registrations are fully under the case's control.
        std::function<void(TypeRegistry&)> registerAll;
        Kind kind;
        std::string name;
        std::vector<std::string> classes;  // each must also appear in the message
    };
    const std::vector<Case> cases = {
        {"two classes, one name",
         [](TypeRegistry& r) {
             // void as the second argument declares no base. That keeps an unregistered base from
             // adding a second fault to a case about names.
             RegisterClass<registry_a::Twin, void>("Twin", r);
             RegisterClass<registry_b::Twin, void>("Twin", r);
         },
         Kind::DuplicateName,
         "Twin",
         {"registry_a::Twin", "registry_b::Twin"}},
        {"three classes, one name: one fault naming all",
         [](TypeRegistry& r) {
             RegisterClass<registry_a::Twin, void>("Twin", r);
             RegisterClass<registry_b::Twin, void>("Twin", r);
             // A third claimant extends the existing fault and does not add another: one fault
             // must list all three classes.
             RegisterClass<registry_c::Twin, void>("Twin", r);
         },
         Kind::DuplicateName,
         "Twin",
         {"registry_a::Twin", "registry_b::Twin", "registry_c::Twin"}},
        {"one class, two names",
         [](TypeRegistry& r) {
             RegisterClass<registry_a::Twin, void>("Twin", r);
             // The fault carries the later, rejected name, and lists the class once although it
             // was registered twice.
             RegisterClass<registry_a::Twin, void>("registry_a::Twin", r);
         },
         Kind::RenamedClass,
         "registry_a::Twin",
         {"registry_a::Twin"}},
        {"empty name",
         [](TypeRegistry& r) { RegisterClass<registry_a::Twin, void>("", r); },
         Kind::UnusableName,
         "",
         {"registry_a::Twin"}},
        {"name with spaces",
         [](TypeRegistry& r) { RegisterClass<registry_a::Twin, void>("registry_a :: Twin", r); },
         Kind::UnusableName,
         "registry_a :: Twin",
         {"registry_a::Twin"}},
        {"template arguments",
         [](TypeRegistry& r) { RegisterClass<registry_a::Twin, void>("Twin<int>", r); },
         Kind::UnusableName,
         "Twin<int>",
         {"registry_a::Twin"}},
        {"base that never registers",
         [](TypeRegistry& r) { RegisterClass<registry_a::Derived, registry_a::Base>("Derived", r); },
         Kind::UnregisteredBase,
         "Derived",
         {"registry_a::Derived", "registry_a::Base"}},
        {"field registered twice",
         [](TypeRegistry& r) { RegisterClass<registry_a::Repeating, void>("Repeating", r); },
         Kind::DuplicateField,
         "Repeating",
         {"registry_a::Repeating"}},
        {"field its base registers too",
         [](TypeRegistry& r) {
             // The base is registered first here, so the repeated field is the only fault left to
             // find.
             RegisterClass<registry_a::Base, void>("Base", r);
             RegisterClass<registry_a::Shadowing, registry_a::Base>("Shadowing", r);
         },
         Kind::DuplicateField,
         "Shadowing",
         {"registry_a::Shadowing", "registry_a::Base"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TypeRegistry registry;
        c.registerAll(registry);
        const std::vector<RegistrationFault> faults = registry.Faults();
        // Exactly one fault: a single mistake must not be reported a second time under another
        // kind. This also guards the indexing below.
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_EQ(faults[0].kind, c.kind);
        EXPECT_EQ(faults[0].name, c.name);
        // Compares order too. Contested names list classes in the order they registered, and
        // faults involving a base list the derived class first.
        EXPECT_EQ(faults[0].classes, c.classes);
        for (const std::string& cls : c.classes)
            EXPECT_NE(faults[0].message.find(cls), std::string::npos) << faults[0].message;
    }
    // Nothing of the above reached the process's table, which is sound.
    EXPECT_EQ(TypeRegistry::Instance().Find(typeid(registry_a::Twin)), nullptr);
    // Covers whatever classes are linked into this test program, so a bad registration in any of
    // them fails here with its own message.
    for (const RegistrationFault& fault : TypeRegistry::Instance().Faults())
        ADD_FAILURE() << fault.message;
}

TEST(TypeRegistryTest, ContestedNameResolvesToNeitherClassAndSaysWhy) {
    TypeRegistry registry;
    RegisterClass<registry_a::Twin, void>("Twin", registry);
    RegisterClass<registry_b::Twin, void>("Twin", registry);
    // Same short class name, but registered under its qualified name, so it stays outside the
    // contest for "Twin".
    RegisterClass<registry_c::Twin, void>("registry_c::Twin", registry);

    // Neither the first nor the last to register wins. Picking one would make a scene's meaning
    // depend on link order.
    EXPECT_EQ(registry.Find("Twin"), nullptr);
    const auto why = registry.Ambiguity("Twin");
    ASSERT_TRUE(why);
    EXPECT_EQ(
        *why,
        "a type name that names one class; 'Twin' is ambiguous: registry_a::Twin and registry_b::Twin both "
        "register it");
    // By type each is still known (saving, injection); other names resolve.
    ASSERT_NE(registry.Find(typeid(registry_b::Twin)), nullptr);
    // Lookup by type does not go through the contested name, so the class is found and still
    // reports "Twin" as its name.
    EXPECT_EQ(registry.Find(typeid(registry_b::Twin))->name, "Twin");
    ASSERT_NE(registry.Find("registry_c::Twin"), nullptr);
    EXPECT_EQ(registry.Find("registry_c::Twin")->type, typeid(registry_c::Twin));
    EXPECT_FALSE(registry.Ambiguity("registry_c::Twin"));
    // An unregistered name is not an ambiguous one: it has no explanation here, so a caller can
    // tell the two failures apart.
    EXPECT_FALSE(registry.Ambiguity("Unknown"));
}

TEST(TypeRegistryTest, RepeatedRegistrationAddsNothingAndBasesResolveInTheirOwnTable) {
    TypeRegistry registry;
    RegisterClass<registry_a::Derived, registry_a::Base>("Derived", registry);
    // The base registers after the derived class (link order is arbitrary).
    RegisterClass<registry_a::Base, void>("Base", registry);
    RegisterClass<registry_a::Derived, registry_a::Base>("Derived", registry);
    // Asked only after all registrations are done. At the first one Base was still unknown, so a
    // missing base can only be judged when faults are read, not when a class registers.
    EXPECT_TRUE(registry.Faults().empty());

    const reflect::ClassInfo* derived = registry.Find("Derived");
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->fields.size(), 1u);  // registered twice, described once
    // The base is looked up in the registry that holds the derived class. Base exists only in this
    // local one, so a search of the process's table would not find it.
    EXPECT_EQ(derived->Base(), registry.Find("Base"));
    // "speed" is not among Derived's own single field, so FindField must continue into the base's
    // fields.
    EXPECT_NE(derived->FindField("speed"), nullptr);
}

// Both classes of one short name load from a scene under their qualified
// names, reference each other and are saved back under the same names.
struct QualifiedNamesTest : ::testing::Test {
    // Must stay the first member: the two references below are initialised from it, in order of
    // declaration. It is also destroyed last, after the log capture.
    engine::EngineContext engine_;
    engine::Runtime& runtime = engine_.GetRuntime();
    // The context takes ownership of the library and Provide returns a reference to it, which
    // stays usable as long as engine_ lives.
    engine::content::ContentLibrary& library =
        engine_.Provide(std::make_unique<engine::content::ContentLibrary>(LIMBER_TEST_DATA_DIR "/content"));
    ScopedLogCapture log;

    void SetUp() override { library.Install(runtime.Scenes()); }
    void TearDown() override {}
};

TEST_F(QualifiedNamesTest, SameShortNameInTwoNamespacesLoadsUnderQualifiedNames) {
    // The reference on "rope" names an entity id and a component type. Two entities use classes of
    // the same short name, so the type has to be the qualified one.
    const json scene = json::parse(R"({"entities": [
        {"id": "pose", "name": "Pose", "components": [
            {"type": "pose_probe::LevelController", "fields": {"silhouettes": 3}}]},
        {"id": "rope", "name": "Rope", "components": [
            {"type": "rope_probe::LevelController",
             "fields": {"ropeLength": 2.5, "other": {"ref": "pose", "component": "pose_probe::LevelController"}}}]}
    ]})");
    Scene& loaded = runtime.Scenes().CreateScene("qualified");
    const engine::Status load = library.LoadSceneFromJson(scene, "qualified.json", loaded);
    ASSERT_TRUE(load) << load.error();
    // Fatal, because the lines below index both root entities.
    ASSERT_EQ(loaded.RootEntities().size(), 2u);
    auto* pose = loaded.RootEntities()[0]->GetComponent<pose_probe::LevelController>();
    auto* rope = loaded.RootEntities()[1]->GetComponent<rope_probe::LevelController>();
    ASSERT_NE(pose, nullptr);
    ASSERT_NE(rope, nullptr);
    EXPECT_EQ(pose->silhouettes, 3);
    EXPECT_EQ(rope->ropeLength, 2.5f);
    // Compares addresses: the reference must lead to the very component loaded on "pose", not to
    // an equal copy.
    EXPECT_EQ(rope->other.Get(), pose);

    // Saving has to write the registered name, not the short class name; a scene saved with the
    // short one could not be loaded again, as the second half shows.
    const json saved = library.SaveScene(loaded);
    EXPECT_EQ(saved.at("entities").at(0).at("components").at(0).at("type"), "pose_probe::LevelController");
    EXPECT_EQ(saved.at("entities").at(1).at("components").at(0).at("type"), "rope_probe::LevelController");

    // The short name is nobody's.
    const json shortName =
        json::parse(R"({"entities": [{"name": "Any", "components": [{"type": "LevelController"}]}]})");
    // Uses a scene of its own, so the failed load cannot disturb the one checked above.
    Scene& failed = runtime.Scenes().CreateScene("short");
    const engine::Status shortLoad = library.LoadSceneFromJson(shortName, "short.json", failed);
    EXPECT_FALSE(shortLoad);
    // The full text is compared, since the path "entities[0].components[0].type" is what leads a
    // content author to the wrong entry.
    EXPECT_EQ(shortLoad.error(),
              "short.json: entities[0].components[0].type: expected a registered component type, got "
              "\"LevelController\"");
}

}  // namespace

// Pickers (the editor's inspector) list an enum field's content names from the
// field table, so the names must reach it from the enum's own declaration.
TEST(TypeRegistryTest, AnEnumFieldCarriesItsContentNames) {
    const engine::reflect::ClassInfo* camera = engine::reflect::TypeRegistry::Instance().Find("Camera");
    ASSERT_NE(camera, nullptr);
    const engine::reflect::FieldInfo* clearFlags = nullptr;
    const engine::reflect::FieldInfo* fieldOfView = nullptr;
    // Takes references to the elements, not copies, because the addresses of the two matches are
    // kept after the loop.
    for (const engine::reflect::FieldInfo& f : camera->fields) {
        if (f.name == "clearFlags")
            clearFlags = &f;
        if (f.name == "fieldOfView")
            fieldOfView = &f;
    }
    ASSERT_NE(clearFlags, nullptr);
    ASSERT_NE(clearFlags->enumNames, nullptr);
    std::vector<std::string> names;
    for (const auto& entry : *clearFlags->enumNames)
        names.push_back(entry.first);
    // The order counts as well as the names, since a picker that walks this table shows them in
    // the same sequence.
    EXPECT_EQ(names, (std::vector<std::string>{"Skybox", "SolidColor", "Depth", "Nothing"}));
    ASSERT_NE(fieldOfView, nullptr);
    // A field that is not an enum has a null table, so code must check the pointer before listing
    // names.
    EXPECT_EQ(fieldOfView->enumNames, nullptr);
}
