/*
 * Runs the content library against JSON scenes, templates and data assets in the test data folder,
 * inside a complete engine. The small reflected types declared first are what those files name;
 * the fixture installs the library into the runtime's scene manager, and the tests then load by
 * content path. The probe behaviour writes a line for each hook it gets into a list shared through
 * a global pointer, so the order of waking, starting and destroying can be compared as plain text.
 * Failures are checked twice over: by the exact message, logged or returned, and by entity and
 * behaviour counts that must not have moved.
 */
#include <gtest/gtest.h>

#include <algorithm>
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
using engine::content::ContentLibrary;
using engine::content::DataAsset;
using engine::content::EntityTemplate;
using nlohmann::json;

namespace {

// Points at the running fixture's `hooks` between SetUp and TearDown and is null otherwise. It is
// a global because behaviours are built by the content library and can't be handed the list.
std::vector<std::string>* g_hooks = nullptr;

// Drops the line when no list is set, so hooks that fire while the fixture's engine is being
// destroyed do no harm.
void Note(const std::string& line) {
    if (g_hooks)
        g_hooks->push_back(line);
}

}  // namespace

namespace content_test {

// A data asset with a number, a list and a reference to its own type, which lets two files point
// at each other.
class ContentConfig : public DataAsset {
  public:
    float speed = 1;
    std::vector<std::string> names;
    Ref<ContentConfig> next;
    static void Reflect(reflect::Registrar<ContentConfig>& r) {
        r.Field("speed", &ContentConfig::speed)
            .Field("names", &ContentConfig::names)
            .Field("next", &ContentConfig::next);
    }
};
// The type names in the expected error messages, such as ContentConfig, carry no namespace,
// although the classes live in `content_test`.
LIMBER_REFLECT_CLASS(ContentConfig, engine::content::DataAsset);

// A second asset type unrelated to ContentConfig, needed to ask for an asset as the wrong type and
// to put the wrong asset into a typed field.
class ContentOther : public DataAsset {
  public:
    int value = 0;
    static void Reflect(reflect::Registrar<ContentOther>& r) { r.Field("value", &ContentOther::value); }
};
LIMBER_REFLECT_CLASS(ContentOther, engine::content::DataAsset);

// The target of typed component references. Its `weight` also shows where a value came from: 5 in
// the enemy template, 1 where second.json overrides it, 9 on Villain.
class ContentMarker : public Behaviour {
  public:
    int weight = 0;
    static void Reflect(reflect::Registrar<ContentMarker>& r) { r.Field("weight", &ContentMarker::weight); }
};
LIMBER_REFLECT_CLASS(ContentMarker, engine::Behaviour);

// Derives from Component directly and not from Behaviour, so it has no enabled state; a scene that
// sets `enabled` to false on it has to be refused.
class ContentPlain : public Component {
  public:
    int value = 0;
    static void Reflect(reflect::Registrar<ContentPlain>& r) { r.Field("value", &ContentPlain::value); }
};
LIMBER_REFLECT_CLASS(ContentPlain, void);

// An asset whose constructor throws. The library has to turn the exception into an ordinary load
// error that quotes its text, so changing the text here means changing the expected messages too.
class ContentThrowing : public DataAsset {
  public:
    ContentThrowing() { throw std::runtime_error("no pool left"); }
};
LIMBER_REFLECT_CLASS(ContentThrowing, engine::content::DataAsset);

// The same for a component: a throw in the middle of building a scene must give an error and leave
// the loaded scene alone.
class ContentThrowingPart : public Behaviour {
  public:
    ContentThrowingPart() { throw std::runtime_error("no pool left"); }
};
LIMBER_REFLECT_CLASS(ContentThrowingPart, engine::Behaviour);

// Records its hooks, and in Awake whether its reference is already there.
class ContentProbe : public Behaviour {
  public:
    float _speed = 0;
    int count = 0;
    std::string label;
    // Entity, component, asset and template fields appear here both as Ref and as raw pointer,
    // since the loader has to fill either kind from the same JSON forms.
    Ref<Entity> _target;
    ContentProbe* _peer = nullptr;
    Ref<ContentMarker> _marker;
    ContentConfig* _config = nullptr;
    Ref<EntityTemplate> _spawn;
    Vec3 offset{0.f};
    Color tint;
    std::vector<int> steps;

    // The target is added only if the reference is already set, so "Hero.Awake target=Villain"
    // proves that references were resolved before Awake ran, while a bare "Villain.Awake" means
    // the field was empty.
    void Awake() override {
        Note(GetEntity()->Name() + ".Awake" + (_target ? " target=" + _target->Name() : std::string()));
    }
    void Start() override { Note(GetEntity()->Name() + ".Start"); }
    void OnDestroy() override { Note(GetEntity()->Name() + ".OnDestroy"); }

    // The error for an unknown field lists the known fields in the order registered here, so
    // adding, renaming or reordering one also changes the expected message for unknown_field.json.
    static void Reflect(reflect::Registrar<ContentProbe>& r) {
        r.Field("_speed", &ContentProbe::_speed)
            .Field("count", &ContentProbe::count)
            .Field("label", &ContentProbe::label)
            .Field("_target", &ContentProbe::_target)
            .Field("_peer", &ContentProbe::_peer)
            .Field("_marker", &ContentProbe::_marker)
            .Field("_config", &ContentProbe::_config)
            .Field("_spawn", &ContentProbe::_spawn)
            .Field("offset", &ContentProbe::offset)
            .Field("tint", &ContentProbe::tint)
            .Field("steps", &ContentProbe::steps);
    }
};
LIMBER_REFLECT_CLASS(ContentProbe, engine::Behaviour);

}  // namespace content_test

namespace {

using namespace content_test;

// Content paths in the tests are relative to this folder. Messages about absent files contain the
// full path, which is why the expected texts are put together with this constant.
const std::string kRoot = LIMBER_TEST_DATA_DIR "/content";

// Members are built in the order written and destroyed in reverse, and the tests depend on that:
// `rt` and `lib` refer into `engine_`, so it must come first, which also means that it is
// destroyed last, after `hooks`.
struct ContentTest : ::testing::Test {
    engine::EngineContext engine_;
    engine::Runtime& rt = engine_.GetRuntime();
    // The engine owns the library; this is a plain reference to it and stays valid until the
    // engine goes or another ContentLibrary is provided in its place.
    engine::content::ContentLibrary& lib =
        engine_.Provide(std::make_unique<engine::content::ContentLibrary>(kRoot));
    ScopedLogCapture log;
    std::vector<std::string> hooks;

    // Installing comes first, because the tests go on to load content files through the scene
    // manager.
    void SetUp() override {
        lib.Install(rt.Scenes());
        g_hooks = &hooks;
    }
    // `hooks` is destroyed before `engine_`, whose teardown still calls OnDestroy on live probes.
    // Without this reset, Note would push into a vector that no longer exists.
    void TearDown() override { g_hooks = nullptr; }

    // Dereferences without a check, so a scene must be active.
    Scene& Active() { return *rt.Scenes().ActiveScene(); }
    // Any entity of the active scene by name, inactive ones included.
    Entity* Named(const std::string& name) {
        // Depth first with an explicit stack, taking from the back: later roots and later children
        // are seen before earlier ones. If several entities share a name, the one returned is
        // therefore not the first in scene order.
        std::vector<Entity*> stack(Active().RootEntities().begin(), Active().RootEntities().end());
        while (!stack.empty()) {
            Entity* e = stack.back();
            stack.pop_back();
            if (e->Name() == name)
                return e;
            for (Transform* child : e->GetTransform().Children())
                stack.push_back(child->GetEntity());
        }
        return nullptr;
    }
    // Null when no entity has the name, so a caller that dereferences the result relies on the
    // content file holding it.
    ContentProbe* ProbeOf(const std::string& name) {
        Entity* e = Named(name);
        return e ? e->GetComponent<ContentProbe>() : nullptr;
    }
    // Index of the first hook line with `suffix`, or -1.
    int First(const std::string& suffix, size_t from = 0) const {
        // Matches anywhere in the line, not just at its end: ".Awake" has to find "Hero.Awake
        // target=Villain" as well. The result counts from the start of the list even when `from`
        // is above 0.
        for (size_t i = from; i < hooks.size(); ++i) {
            if (hooks[i].find(suffix) != std::string::npos)
                return static_cast<int>(i);
        }
        return -1;
    }
    int Last(const std::string& suffix) const {
        // The test compares before it decrements, so the body sees size-1 down to 0, and an empty
        // list skips the loop even though the index is unsigned.
        for (size_t i = hooks.size(); i-- > 0;) {
            if (hooks[i].find(suffix) != std::string::npos)
                return static_cast<int>(i);
        }
        return -1;
    }
};

// Loads one scene over another and reads the order from the hook list: everything old is
// destroyed, then everything new wakes, then the first Start runs.
TEST_F(ContentTest, SceneLoadReplacesEverythingAndWakesAllBeforeAnyStart) {
    // Fixes the order of the build list, since LoadScene(1) below depends on index 1 being
    // second.json.
    ASSERT_EQ(rt.Scenes().BuildList(), (std::vector<std::string>{"scenes/first.json", "scenes/second.json"}));
    ASSERT_TRUE(rt.Scenes().LoadNow("scenes/first.json"));
    rt.Step(1.0 / 60);
    // The forward reference to Villain is there when Hero wakes; the
    // inactive Sleeper never wakes; the disabled probe wakes but never starts.
    EXPECT_EQ(hooks, (std::vector<std::string>{"Hero.Awake target=Villain", "Hand.Awake target=Hero",
                                               "Villain.Awake", "Hero.Start", "Hand.Start"}));

    // A Ref turns false when its entity is destroyed, so it can still be tested after the load; a
    // raw pointer would dangle.
    Ref<Entity> hero(Named("Hero"));
    hooks.clear();
    // Unlike LoadNow, this only requests the load. The scenes change during the Step that follows.
    ASSERT_TRUE(rt.Scenes().LoadScene(1));
    rt.Step(1.0 / 60);
    EXPECT_FALSE(hero);
    EXPECT_EQ(Active().Name(), "second");
    EXPECT_EQ(rt.Scenes().ActiveBuildIndex(), 1);
    EXPECT_EQ(rt.Scenes().SceneCount(), 1);
    EXPECT_EQ(Active().RootEntities().size(), 2u);
    const int lastDestroy = Last(".OnDestroy");
    const int firstAwake = First(".Awake");
    const int lastAwake = Last(".Awake");
    const int firstStart = First(".Start");
    // First and Last return -1 for no match, and -1 is below every index, so without this check a
    // load that destroyed nothing would pass the comparison with the first Awake.
    ASSERT_GE(lastDestroy, 0);
    ASSERT_GE(firstStart, 0);
    EXPECT_LT(lastDestroy, firstAwake);
    EXPECT_LT(lastAwake, firstStart);
    EXPECT_GE(First("Boss.Awake target=Watcher"), 0);
    EXPECT_GE(First("Watcher.Awake target=Eye"), 0);
    EXPECT_EQ(log->Lines(LogLevel::Error), std::vector<std::string>{});
}

// Compares each kind of field with the live object it should have become: transform, plain values,
// references to entities and components, assets and templates.
TEST_F(ContentTest, SceneFieldsReferencesAndEntityStateResolve) {
    ASSERT_TRUE(rt.Scenes().LoadNow("scenes/first.json"));
    Entity* hero = Named("Hero");
    Entity* villain = Named("Villain");
    ASSERT_TRUE(hero && villain);
    EXPECT_EQ(hero->Tag(), "Player");
    EXPECT_EQ(hero->Layer(), 3);
    // Transform values are compared with a tolerance, as the forward vector is computed from the
    // rotation and need not come out exact.
    EXPECT_TRUE(math::Approximately(hero->GetTransform().LocalPosition(), Vec3(1, 2, 3)));
    EXPECT_TRUE(math::Approximately(hero->GetTransform().Forward(), Vec3(1, 0, 0)));
    EXPECT_TRUE(math::Approximately(hero->GetTransform().LocalScale(), Vec3(2, 2, 2)));
    EXPECT_FALSE(Named("Sleeper")->ActiveSelf());

    ContentProbe* p = hero->GetComponent<ContentProbe>();
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ(p->_speed, 1.5f);
    EXPECT_EQ(p->count, 4);
    EXPECT_EQ(p->label, "hero");
    EXPECT_EQ(p->_target.Get(), villain);
    // A plain {"ref"} into a component field takes the first of that type.
    EXPECT_EQ(p->_peer, villain->GetComponent<ContentProbe>());
    // The referenced probe is disabled, which must not stop a reference from finding it.
    EXPECT_FALSE(p->_peer->Enabled());
    EXPECT_EQ(p->_marker.Get(), villain->GetComponent<ContentMarker>());
    EXPECT_EQ(p->_marker->weight, 9);
    // The library keeps one object per path, so asking again by path gives the same pointer the
    // scene's field received. Equal addresses show that the scene didn't make a copy of its own.
    EXPECT_EQ(p->_config, lib.LoadAsset("assets/config.json").value());
    EXPECT_EQ(p->_spawn.Get(), lib.LoadTemplate("templates/enemy.json").value());
    EXPECT_TRUE(math::Approximately(p->offset, Vec3(0, 1, 0)));
    // 128/255 is about 0.502 and not 0.5; the expected value uses the same division so that the
    // exact comparison holds.
    EXPECT_EQ(p->tint, Color(1, 0, 0, 128.f / 255.f));
    EXPECT_EQ(p->steps, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ProbeOf("Hand")->_target.Get(), hero);
    // The id from the scene file, "hero", is separate from the entity's name, "Hero". References
    // in content go by the id.
    EXPECT_EQ(lib.ContentId(*hero), "hero");
}

// A scene that places a template mixes three sources: values from the template, overrides from the
// scene, and references that cross the border between them in both directions.
TEST_F(ContentTest, PlacedTemplateTakesOverridesAndSceneReferences) {
    ASSERT_TRUE(rt.Scenes().LoadNow("scenes/second.json"));
    Entity* boss = Named("Boss");
    ASSERT_TRUE(boss);
    Entity* eye = boss->GetTransform().Find("Eye")->GetEntity();
    EXPECT_TRUE(math::Approximately(boss->GetTransform().LocalPosition(), Vec3(0, 5, 0)));
    ContentProbe* p = boss->GetComponent<ContentProbe>();
    EXPECT_FLOAT_EQ(p->_speed, 9.f);  // overridden
    EXPECT_EQ(p->label, "enemy");     // from the template
    // Set from outside the template: the copy's field refers to an entity of the surrounding
    // scene.
    EXPECT_EQ(p->_target.Get(), Named("Watcher"));
    EXPECT_EQ(p->_marker.Get(), eye->GetComponent<ContentMarker>());
    // The template has 5 here, as the copies made by Instantiate show; the 1 is this placement's
    // override on a child.
    EXPECT_EQ(eye->GetComponent<ContentMarker>()->weight, 1);
    ContentProbe* watcher = ProbeOf("Watcher");
    // The other direction: an entity of the scene refers to a child inside the placed copy.
    EXPECT_EQ(watcher->_target.Get(), eye);
    EXPECT_EQ(watcher->_marker.Get(), eye->GetComponent<ContentMarker>());
    // The copy remembers which template it came from, and SaveScene can then write it as a
    // placement again.
    EXPECT_EQ(lib.TemplatePathOf(*boss), "templates/enemy.json");
}

// Makes copies by pointer and by path, changes one of them, and checks that neither an existing
// copy nor a later one notices.
TEST_F(ContentTest, InstantiatedCopiesAreIndependentAndWakeWhenComplete) {
    ASSERT_TRUE(rt.Scenes().LoadNow("scenes/first.json"));
    // Lets the loaded scene's own Start hooks run now, so the hooks counted later belong to the
    // copies alone.
    rt.Step(1.0 / 60);
    Entity* hero = Named("Hero");
    EntityTemplate* tmpl = hero->GetComponent<ContentProbe>()->_spawn.Get();
    ASSERT_TRUE(tmpl);
    hooks.clear();

    Entity* a = lib.Instantiate(tmpl, &hero->GetTransform());
    Entity* b = lib.Instantiate("templates/enemy.json", &hero->GetTransform());
    ASSERT_TRUE(a && b);
    // Each copy wakes once it is whole: its reference to its own child is set.
    EXPECT_EQ(hooks, (std::vector<std::string>{"Enemy.Awake target=Eye", "Enemy.Awake target=Eye"}));
    EXPECT_EQ(a->GetTransform().Parent(), &hero->GetTransform());
    // The template's position becomes the local position under the parent. Hero stands at (1, 2,
    // 3) with scale 2, and the copy's local value is still (1, 0, 0).
    EXPECT_TRUE(math::Approximately(a->GetTransform().LocalPosition(), Vec3(1, 0, 0)));

    ContentProbe* pa = a->GetComponent<ContentProbe>();
    ContentProbe* pb = b->GetComponent<ContentProbe>();
    Entity* eyeA = a->GetTransform().Find("Eye")->GetEntity();
    Entity* eyeB = b->GetTransform().Find("Eye")->GetEntity();
    EXPECT_NE(pa, pb);
    // References inside a template are redirected for each copy, so each points at its own Eye and
    // not at one shared by both.
    EXPECT_EQ(pa->_target.Get(), eyeA);
    EXPECT_EQ(pb->_target.Get(), eyeB);
    EXPECT_EQ(pa->_marker.Get(), eyeA->GetComponent<ContentMarker>());
    EXPECT_EQ(pa->_config, pb->_config);  // assets are shared, not copied

    // Alters a component value, a child's component and a child's name on `a`. If copies shared
    // state with each other or with the template, one of these would show up in `b` or `c`.
    pa->_speed = 42;
    eyeA->GetComponent<ContentMarker>()->weight = 0;
    eyeA->SetName("Changed");
    Entity* c = lib.Instantiate(tmpl, nullptr);
    ASSERT_TRUE(c);
    // `b` existed before the changes and `c` was made after them, so together they cover a leak
    // between copies and a leak back into the template. 3 and 5 are the template's own values.
    for (Entity* copy : {b, c}) {
        EXPECT_FLOAT_EQ(copy->GetComponent<ContentProbe>()->_speed, 3.f);
        ASSERT_TRUE(copy->GetTransform().Find("Eye"));
        EXPECT_EQ(copy->GetTransform().Find("Eye")->GetEntity()->GetComponent<ContentMarker>()->weight, 5);
    }
    // Made without a parent, the copy lands in the active scene.
    EXPECT_EQ(c->GetScene(), &Active());
    hooks.clear();
    rt.Step(1.0 / 60);
    // One Start for each of `a`, `b` and `c`. Copies wake inside Instantiate but start in the next
    // frame.
    EXPECT_EQ(std::count(hooks.begin(), hooks.end(), "Enemy.Start"), 3);
}

// A template that fails halfway, a missing file and a null template must each return null, log one
// error and leave the scene as it was.
TEST_F(ContentTest, FailedInstantiationLeavesNothingBehind) {
    ASSERT_TRUE(rt.Scenes().LoadNow("scenes/first.json"));
    Entity* hero = Named("Hero");
    // Counts taken before the failures; comparing them afterwards shows whether a half-built
    // entity or behaviour stayed behind.
    const int entities = Active().EntityCount();
    const int64_t behaviours = rt.BehaviourCount();
    hooks.clear();
    EXPECT_EQ(lib.Instantiate("templates/broken.json", &hero->GetTransform()), nullptr);
    EXPECT_EQ(lib.Instantiate("templates/nope.json", nullptr), nullptr);
    // The cast picks the overload that takes a template rather than a path.
    EXPECT_EQ(lib.Instantiate(static_cast<EntityTemplate*>(nullptr), nullptr), nullptr);
    // Flushes pending destruction first, so that objects already on their way out aren't counted
    // below.
    rt.FlushDestroyed();
    EXPECT_EQ(Active().EntityCount(), entities);
    EXPECT_EQ(rt.BehaviourCount(), behaviours);
    EXPECT_EQ(hero->GetTransform().ChildCount(), 1);
    EXPECT_TRUE(hooks.empty());
    EXPECT_EQ(log->Count(LogLevel::Error,
                         "Template 'templates/broken.json' couldn't be instantiated: templates/broken.json: "
                         "entity.children[0].components[0].fields._sped: expected a field of ContentProbe"),
              1);
    // The text stops before the full path that follows in the message, as Count accepts part of a
    // line.
    EXPECT_EQ(log->Count(LogLevel::Error,
                         "Template 'templates/nope.json' couldn't be loaded: templates/nope.json: "
                         "expected a content file at"),
              1);
    // One error per failed call, the null template included, and no extra ones from the steps in
    // between.
    EXPECT_EQ(log->Lines(LogLevel::Error).size(), 3u);
}

// Covers the asset cache: one object per path, however the path is spelled and whoever asks.
TEST_F(ContentTest, DataAssetsAreLoadedOncePerPathAndShared) {
    auto* config = lib.Load<ContentConfig>("assets/config.json");
    ASSERT_TRUE(config);
    EXPECT_EQ(lib.LoadAsset("assets/config.json").value(), config);
    // The path is normalised before the lookup: "./assets//config.json" becomes
    // "assets/config.json" and finds the cached object.
    EXPECT_EQ(lib.LoadAsset("./assets//config.json").value(), config);
    EXPECT_EQ(config->Path(), "assets/config.json");
    EXPECT_FLOAT_EQ(config->speed, 2.5f);
    EXPECT_EQ(config->names, (std::vector<std::string>{"a", "b"}));
    // Assets may refer to each other in a ring.
    ASSERT_TRUE(config->next);
    EXPECT_FLOAT_EQ(config->next->speed, 4.f);
    EXPECT_EQ(config->next->next.Get(), config);

    // Load checks the type, logs an error and returns null, even though the asset itself is
    // already loaded and valid as a ContentConfig.
    EXPECT_EQ(lib.Load<ContentOther>("assets/config.json"), nullptr);
    EXPECT_EQ(
        log->Count(LogLevel::Error, "Data asset 'assets/config.json' is a ContentConfig, not a ContentOther"),
        1);
    const Result<EntityTemplate*> notATemplate = lib.LoadTemplate("assets/config.json");
    EXPECT_FALSE(notATemplate);
    // rfind with position 0 can match only at the start, so this is a prefix test; the message is
    // printed if it fails.
    EXPECT_EQ(notATemplate.error().rfind("assets/config.json: expected a template file", 0), 0u)
        << notATemplate.error();
}

// A load that fails must not leave its partly read object in the cache, or the next request would
// get it as if it were complete.
TEST_F(ContentTest, FailedAssetLoadCachesNothingOfIt) {
    // Pairs of path and full message. A failure in a referenced file is nested: the outer file and
    // field come first, the inner file's own message stands in brackets, and the offending value
    // closes the line.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"assets/broken.json", "assets/broken.json: fields.speed: expected a number, got \"fast\""},
        // The asset being read when the one it refers to throws is dropped too.
        {"assets/throws.json",
         "assets/throws.json: fields.next.asset: expected a data asset that loads (assets/throwing.json: "
         "type: "
         "expected a data asset that can be built (ContentThrowing threw: no pool left), got "
         "\"ContentThrowing\"), "
         "got \"assets/throwing.json\""},
        {"../outside.json", "../outside.json: expected a path inside the content folder"},
        {"/etc/hostname", "/etc/hostname: expected a path relative to the content folder"},
    };
    for (const auto& [path, message] : cases) {
        SCOPED_TRACE(path);
        // Asked twice it fails twice with the same message, rather than
        // handing out a half-read object the second time.
        for (int attempt = 0; attempt < 2; ++attempt) {
            // LoadAsset returns its message in the Result and logs nothing, while Load, used after
            // the loop, logs it and returns null. The two log checks below hold this difference in
            // place.
            const Result<DataAsset*> loaded = lib.LoadAsset(path);
            EXPECT_FALSE(loaded);
            EXPECT_EQ(loaded.error(), message);
        }
    }
    EXPECT_TRUE(log->Lines(LogLevel::Error).empty());  // the caller took the messages
    EXPECT_EQ(lib.Load<DataAsset>("assets/broken.json"), nullptr);
    EXPECT_EQ(log->Count(LogLevel::Error,
                         "Data asset 'assets/broken.json' couldn't be loaded: assets/broken.json:"),
              1);
}

// One scene file that must be refused. `message` is what follows the fixed opening "Scene '...'
// couldn't be loaded: ".
struct ErrorCase {
    const char* scene;
    std::string message;
    // Set where the JSON parser supplies the rest of the message; only the part up to the position
    // is compared then.
    bool prefixOnly = false;
};

// Tries each faulty scene over a loaded one. A refused load has to log exactly one error, wake
// nothing and leave the loaded scene's entities and behaviours in place.
TEST_F(ContentTest, ContentErrorsAreReportedAndKeepTheLoadedScene) {
    // Messages name the file, then the place in it, then what was expected. Indices count from 0,
    // so "entities[1].components[0]" is the first component of the second entity. An error inside
    // a template names the template file first and adds the placement in brackets at the end.
    const std::vector<ErrorCase> cases = {
        {"scenes/errors/absent.json", "scenes/errors/absent.json: expected a content file at " + kRoot +
                                          "/scenes/errors/absent.json, found none"},
        {"../build.json", "../build.json: expected a path inside the content folder"},
        {"scenes/errors/bad_json.json",
         "scenes/errors/bad_json.json: invalid JSON: parse error at line 2, column 16", true},
        {"scenes/errors/unknown_type.json",
         "scenes/errors/unknown_type.json: entities[0].components[1].type: expected a registered component "
         "type, "
         "got \"Mover2\""},
        {"scenes/errors/unknown_field.json",
         "scenes/errors/unknown_field.json: entities[1].components[0].fields._sped: expected a field of "
         "ContentProbe (_speed, count, label, _target, _peer, _marker, _config, _spawn, offset, tint, "
         "steps)"},
        {"scenes/errors/wrong_field_type.json",
         "scenes/errors/wrong_field_type.json: entities[0].components[0].fields.count: expected an integer, "
         "got "
         "\"four\""},
        {"scenes/errors/duplicate_key.json",
         "scenes/errors/duplicate_key.json: entities[0].components[0].fields.count: expected each key once "
         "in "
         "an object, got it twice"},
        {"scenes/errors/int_range.json",
         "scenes/errors/int_range.json: entities[0].components[0].fields.count: expected an integer in "
         "-2147483648..2147483647, got 3000000000"},
        {"scenes/errors/missing_ref.json",
         "scenes/errors/missing_ref.json: entities[0].components[0].fields._target.ref: expected the id of "
         "an "
         "entity in scenes/errors/missing_ref.json, got \"nobody\""},
        {"scenes/errors/wrong_ref_type.json",
         "scenes/errors/wrong_ref_type.json: entities[0].components[0].fields._marker.ref: expected an "
         "entity "
         "with a ContentMarker component, got \"b\""},
        {"scenes/errors/wrong_component_ref.json",
         "scenes/errors/wrong_component_ref.json: entities[0].components[0].fields._marker.component: "
         "expected a "
         "component that is a ContentMarker, got \"ContentProbe\""},
        {"scenes/errors/wrong_asset_type.json",
         "scenes/errors/wrong_asset_type.json: entities[0].components[0].fields._config.asset: expected a "
         "ContentConfig; that file holds a ContentOther, got \"assets/other.json\""},
        {"scenes/errors/broken_asset.json",
         "scenes/errors/broken_asset.json: entities[0].components[0].fields._config.asset: expected a data "
         "asset "
         "that loads (assets/broken.json: fields.speed: expected a number, got \"fast\"), got "
         "\"assets/broken.json\""},
        {"scenes/errors/missing_template.json",
         "scenes/errors/missing_template.json: entities[1].template: expected a template that loads "
         "(templates/nope.json: expected a content file at " +
             kRoot + "/templates/nope.json, found none), got \"templates/nope.json\""},
        {"scenes/errors/self_template.json",
         "templates/loop.json: entity.children[0].template: expected a template that does not contain "
         "itself, "
         "got \"templates/loop.json\" (in the copy placed at scenes/errors/self_template.json: entities[0])"},
        {"scenes/errors/duplicate_id.json",
         "scenes/errors/duplicate_id.json: entities[1].id: expected an id not used before in the file, got "
         "\"a\""},
        {"scenes/errors/throwing_component.json",
         "scenes/errors/throwing_component.json: entities[0].components[1].type: expected a component that "
         "can be "
         "built (ContentThrowingPart threw: no pool left), got \"ContentThrowingPart\""},
        {"scenes/errors/disabled_plain.json",
         "scenes/errors/disabled_plain.json: entities[0].components[0].enabled: expected true: a "
         "ContentPlain "
         "cannot be disabled, got false"},
        // Layers are 0..31: layer 32 would load and then never be drawn.
        {"scenes/errors/layer_32.json",
         "scenes/errors/layer_32.json: entities[0].layer: expected a layer number 0..31, got 32"},
        {"scenes/errors/layer_negative.json",
         "scenes/errors/layer_negative.json: entities[0].layer: expected a layer number 0..31, got -1"},
    };

    ASSERT_TRUE(rt.Scenes().LoadNow("scenes/first.json"));
    // Runs the scene's pending Start hooks before the loop.
    rt.Step(1.0 / 60);
    Ref<Entity> hero(Named("Hero"));
    const int entities = Active().EntityCount();
    const int64_t behaviours = rt.BehaviourCount();
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.scene);
        log->Clear();
        hooks.clear();
        EXPECT_FALSE(rt.Scenes().LoadNow(c.scene));
        const std::vector<std::string> errors = log->Lines(LogLevel::Error);
        // An ASSERT, because errors[0] is read below; a wrong number of errors ends the whole test
        // here and not just this case.
        ASSERT_EQ(errors.size(), 1u);
        const std::string expected = "Scene '" + std::string(c.scene) + "' couldn't be loaded: " + c.message;
        if (c.prefixOnly) {
            // substr cuts the logged line to the expected length, and the full line is printed on
            // a mismatch.
            EXPECT_EQ(errors[0].substr(0, expected.size()), expected) << errors[0];
        } else {
            EXPECT_EQ(errors[0], expected);
        }
        // Nothing of the failed scene woke, and the loaded one is untouched.
        EXPECT_TRUE(hooks.empty());
        rt.FlushDestroyed();
        EXPECT_TRUE(hero);
        EXPECT_EQ(Active().Name(), "first");
        EXPECT_EQ(Active().EntityCount(), entities);
        EXPECT_EQ(rt.BehaviourCount(), behaviours);
    }
    hooks.clear();
    // A further frame after all the refused loads shows that the kept scene still runs and holds
    // its values.
    rt.Step(1.0 / 60);
    EXPECT_EQ(ProbeOf("Hero")->label, "hero");
}

// Both ends of the range load and keep their number; the neighbours 32 and -1 are among the
// refused scenes above.
TEST_F(ContentTest, LayerNumbersRunFromZeroToThirtyOne) {
    ASSERT_TRUE(rt.Scenes().LoadNow("scenes/layers.json"));
    EXPECT_EQ(Named("Lowest")->Layer(), 0);
    EXPECT_EQ(Named("Highest")->Layer(), 31);
    EXPECT_EQ(log->Lines(LogLevel::Error), std::vector<std::string>{});
}

TEST_F(ContentTest, BuildIndexLoadsOnlyScenesOfTheBuildList) {
    struct Case {
        int index;
        const char* scene;  // the active scene after the next frame
        // Empty when the load should be accepted; the checks below take both the expected return
        // value and the expected log from this.
        std::string error;
    };
    // The build list has two scenes; first.json is loaded before each case.
    const Case cases[] = {
        {0, "first", ""},
        {1, "second", ""},
        {2, "first", "Scene with build index 2 couldn't be loaded: the build list has 2 scenes"},
        {-1, "first", "Scene with build index -1 couldn't be loaded: the build list has 2 scenes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        ASSERT_TRUE(rt.Scenes().LoadNow("scenes/first.json"));
        Ref<Entity> hero(Named("Hero"));
        log->Clear();
        // The return value says at once whether the index was accepted; the scene itself changes
        // in the Step that follows. For index 2 with two scenes it is false, and "first" stays
        // active.
        EXPECT_EQ(rt.Scenes().LoadScene(c.index), c.error.empty());
        rt.Step(1.0 / 60);
        EXPECT_EQ(Active().Name(), c.scene);
        EXPECT_EQ(rt.Scenes().SceneCount(), 1);
        EXPECT_EQ(log->Lines(LogLevel::Error),
                  c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error});
        if (!c.error.empty()) {
            EXPECT_TRUE(hero) << "a refused index keeps the loaded scene";
        }
    }
}

// Writes JSON fields into a component that is already live, using the ids of its scene to resolve
// references.
TEST_F(ContentTest, ApplyFieldsReadsIntoLiveObjectsWithTheSceneIds) {
    ASSERT_TRUE(rt.Scenes().LoadNow("scenes/first.json"));
    ContentProbe* hand = ProbeOf("Hand");
    // "inspector" takes the place of a file path at the start of error messages. "villain" is an
    // id from first.json, which the library still knows after the load.
    const Status applied =
        lib.ApplyFields(*hand, json{{"count", 12}, {"_target", {{"ref", "villain"}}}}, "inspector");
    ASSERT_TRUE(applied) << applied.error();
    EXPECT_EQ(hand->count, 12);
    EXPECT_EQ(hand->_target.Get(), Named("Villain"));

    // The error points at the element and not only at the field: steps[1] is the second entry.
    const Status badStep = lib.ApplyFields(*hand, json{{"steps", {1, "two"}}}, "inspector");
    EXPECT_FALSE(badStep);
    EXPECT_EQ(badStep.error(), "inspector: steps[1]: expected an integer, got \"two\"");
    // A reference may have one form only, so giving both "ref" and "asset" is refused.
    const Status twoForms = lib.ApplyFields(
        *hand, json{{"_config", {{"ref", "hero"}, {"asset", "assets/config.json"}}}}, "inspector");
    EXPECT_FALSE(twoForms);
    EXPECT_EQ(twoForms.error().rfind("inspector: _config: expected a reference:", 0), 0u) << twoForms.error();
}

// Checks what SaveScene writes for copies of a template: a short placement while the structure
// still matches the template, and the full entity once it doesn't.
TEST_F(ContentTest, SaveSceneWritesCopiesAsPlacementsWithTheirDifferences) {
    ASSERT_TRUE(rt.Scenes().LoadNow("scenes/second.json"));
    // Changed in the live scene and not in the file, so `count` has to turn up among the overrides
    // beside the `_speed` of 9 that second.json gave.
    Named("Boss")->GetComponent<ContentProbe>()->count = 7;
    const json saved = lib.SaveScene(Active());
    const json& boss = saved.at("entities").at(0);
    EXPECT_EQ(boss.at("template"), "templates/enemy.json");
    EXPECT_EQ(boss.at("id"), "boss");
    // Only the position is written, as the rest of the transform doesn't differ from the template.
    EXPECT_EQ(boss.at("transform"), json::parse(R"({"position": [0, 5, 0]})"));
    // Each key is the path of an entity inside the copy, a slash and the component type. The
    // root's path is empty, which gives "/ContentProbe"; its child gives "Eye/ContentMarker".
    // Fields equal to the template's, such as the label "enemy", are left out.
    EXPECT_EQ(boss.at("overrides"), json::parse(R"({
        "/ContentProbe": {"_speed": 9, "count": 7, "_target": {"ref": "watcher"}},
        "Eye/ContentMarker": {"weight": 1}})"));
    const json& watcher = saved.at("entities").at(1).at("components").at(0).at("fields");
    // Something inside a copy is addressed by the placement's id and the path within the copy. A
    // component field also names the component type, as the next line shows.
    EXPECT_EQ(watcher.at("_target"), json::parse(R"({"ref": "boss/Eye"})"));
    EXPECT_EQ(watcher.at("_marker"), json::parse(R"({"ref": "boss/Eye", "component": "ContentMarker"})"));

    // A copy whose structure changed is written out in full.
    Named("Eye")->AddComponent<ContentMarker>();
    const json full = lib.SaveScene(Active());
    const json& flat = full.at("entities").at(0);
    EXPECT_FALSE(flat.contains("template"));
    // Eye now carries two markers, the one from the template and the one added above.
    EXPECT_EQ(flat.at("children").at(0).at("components").size(), 2u);
    EXPECT_EQ(flat.at("components").at(0).at("fields").at("_config"),
              json::parse(R"({"asset": "assets/config.json"})"));

    // A copy made during play is saved where it hangs, as a placement too.
    ASSERT_TRUE(rt.Scenes().LoadNow("scenes/first.json"));
    Entity* copy = lib.Instantiate("templates/enemy.json", &Named("Hero")->GetTransform());
    ASSERT_TRUE(copy);
    copy->GetComponent<ContentProbe>()->_speed = 11;
    const json withCopy = lib.SaveScene(Active());
    // Index 1, because Hero already has one child from the scene file.
    const json& placed = withCopy.at("entities").at(0).at("children").at(1);
    // There is no transform here, as the copy kept the template's own position; the changed speed
    // is the one difference to record.
    EXPECT_EQ(placed, json::parse(R"({"template": "templates/enemy.json", "name": "Enemy",
                                      "overrides": {"/ContentProbe": {"_speed": 11}}})"));
}

// Saves a scene, loads the result into a second one and saves that; the two JSON documents must be
// equal.
TEST_F(ContentTest, SavedScenesLoadBackTheSame) {
    for (const char* path : {"scenes/first.json", "scenes/second.json"}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(rt.Scenes().LoadNow(path));
        const json saved = lib.SaveScene(Active());
        Scene& copy = rt.Scenes().CreateScene("copy");
        const Status loaded = lib.LoadSceneFromJson(saved, "saved", copy);
        ASSERT_TRUE(loaded) << loaded.error() << "\n" << saved.dump(2);
        // Equal JSON alone can't reveal a value that SaveScene leaves out both times, which is why
        // live values are compared further down.
        EXPECT_EQ(lib.SaveScene(copy), saved);
        EXPECT_EQ(copy.RootEntities().size(), saved.at("entities").size());
    }
    // The values survive, references included.
    ContentProbe* hero = nullptr;
    ASSERT_TRUE(rt.Scenes().LoadNow("scenes/first.json"));
    const json saved = lib.SaveScene(Active());
    Scene& copy = rt.Scenes().CreateScene("copy");
    const Status loaded = lib.LoadSceneFromJson(saved, "saved", copy);
    ASSERT_TRUE(loaded) << loaded.error();
    hero = copy.RootEntities().at(0)->GetComponent<ContentProbe>();
    // The reference must lead to the second root of the new scene, not to the entity with the same
    // id in the scene that was saved.
    EXPECT_EQ(hero->_target.Get(), copy.RootEntities().at(1));
    EXPECT_EQ(hero->tint, Color(1, 0, 0, 128.f / 255.f));
    EXPECT_TRUE(math::Approximately(copy.RootEntities().at(0)->GetTransform().Forward(), Vec3(1, 0, 0)));
    EXPECT_FALSE(copy.RootEntities().at(2)->ActiveSelf());
}

}  // namespace
