// Physics components and layer masks read from content, and the content
// errors a designer sees for bad values.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "engine/content/ContentLibrary.h"
#include "engine/core/Behaviour.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace physics_content_test {

// Gives the tests two plain LayerMask fields to fill from content. Reflect registers them under
// the JSON keys "mask" and "other", and content names the component as "MaskHolder".
class MaskHolder : public Behaviour {
  public:
    LayerMask mask;
    LayerMask other = LayerMask::Nothing();
    static void Reflect(reflect::Registrar<MaskHolder>& r) {
        r.Field("mask", &MaskHolder::mask).Field("other", &MaskHolder::other);
    }
};
LIMBER_REFLECT_CLASS(MaskHolder, engine::Behaviour);

}  // namespace physics_content_test

namespace {

using physics_content_test::MaskHolder;

// Creates the parent folders first, because an ofstream does not make directories. The stream is a
// temporary, so the file is flushed and closed by the end of the statement.
void Write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

class PhysicsContentTest : public ::testing::Test {
  protected:
    // Both files are on disk before the library is built on the folder. A layer's number is its
    // index in the array: Default is 0, BodyPart 3, Ground 4, while 1 and 2 have blank names.
    void SetUp() override {
        Write(dir.Path() / "settings.json", R"({"layers": "assets/settings/layers.json"})");
        Write(
            dir.Path() / "assets/settings/layers.json",
            R"({"type": "LayerSettings", "fields": {"layers": ["Default", "", "", "BodyPart", "Ground"]}})");
        // The context takes ownership through the unique_ptr; the member only points at the
        // library the context holds.
        library = &engine.Provide(std::make_unique<content::ContentLibrary>(dir.Path()));
        // Load and Named dereference the active scene, so one has to exist before either is
        // called.
        engine.GetRuntime().Scenes().CreateScene("content");
    }
    // Takes the text of a JSON array and wraps it as the "entities" of a scene. Malformed text
    // makes the parse throw here, before the library sees it. The scene path is only a label: no
    // such file is written, but errors begin with it.
    Status Load(const std::string& entities) {
        Scene& scene = *engine.GetRuntime().Scenes().ActiveScene();
        return library->LoadSceneFromJson(nlohmann::json::parse(R"({"entities": )" + entities + "}"),
                                          "scenes/test.json", scene);
    }
    Entity* Named(const std::string& name) {
        return engine.GetRuntime().Scenes().ActiveScene()->FindEntity(name);
    }

    // Declared before the context so that it is destroyed after it: the context and its library
    // are gone before the folder object is.
    limber::testing::TempDir dir;
    EngineContext engine;
    content::ContentLibrary* library = nullptr;
};

TEST_F(PhysicsContentTest, EveryComponentReadsItsFields) {
    const Status loaded = Load(R"([
      {"id": "a", "name": "A", "layer": 3, "components": [
        {"type": "Rigidbody", "fields": {"mass": 2.5, "drag": 0.3, "angularDrag": 0.7, "useGravity": false,
          "isKinematic": true, "constraints": ["FreezePositionY", "FreezeRotation"],
          "maxDepenetrationVelocity": 4}},
        {"type": "SphereCollider", "fields": {"center": [0, 1, 0], "radius": 0.3, "isTrigger": true}},
        {"type": "CapsuleCollider", "enabled": false, "fields": {"radius": 0.1, "height": 0.6, "direction": 2}},
        {"type": "BoxCollider", "fields": {"size": [1, 2, 3]}},
        {"type": "MaskHolder", "fields": {"mask": ["BodyPart", "Ground"], "other": "Default"}}]},
      {"id": "b", "name": "B", "components": [
        {"type": "Rigidbody", "fields": {"constraints": "FreezeAll"}},
        {"type": "HingeJoint", "fields": {"connectedBody": {"ref": "a"}, "anchor": [0, 1, 0], "axis": [0, 0, 1],
          "useLimits": true, "minAngle": -30, "maxAngle": 60, "enableCollision": true}},
        {"type": "ConeTwistJoint", "fields": {"swingAxis": [1, 0, 0], "lowTwistLimit": -10,
          "highTwistLimit": 25, "swing1Limit": 30, "swing2Limit": 45}},
        {"type": "FixedJoint", "fields": {"connectedBody": {"ref": "a"}}},
        {"type": "MaskHolder", "fields": {"mask": 5, "other": "Everything"}}]}])");
    // Fatal on purpose: everything below dereferences what the load should have built, and the
    // loader's own message is printed on failure.
    ASSERT_TRUE(loaded) << loaded.error();
    Entity* a = Named("A");
    Entity* b = Named("B");
    ASSERT_TRUE(a && b);
    auto* rb = a->GetComponent<Rigidbody>();
    // 2.5 and 4 are exact in binary, so plain equality works. 0.3 and 0.7 are not, hence the
    // FLOAT_EQ checks, which allow a few units of rounding.
    EXPECT_EQ(rb->Mass(), 2.5f);
    EXPECT_FLOAT_EQ(rb->Drag(), 0.3f);
    EXPECT_FLOAT_EQ(rb->AngularDrag(), 0.7f);
    EXPECT_FALSE(rb->UseGravity());
    EXPECT_TRUE(rb->IsKinematic());
    // The array of names is combined with OR into one set of flags.
    EXPECT_EQ(rb->Constraints(),
              RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
    EXPECT_EQ(rb->MaxDepenetrationVelocity(), 4.f);
    auto* sphere = a->GetComponent<SphereCollider>();
    EXPECT_EQ(sphere->Center(), Vec3(0, 1, 0));
    EXPECT_FLOAT_EQ(sphere->Radius(), 0.3f);
    EXPECT_TRUE(sphere->IsTrigger());
    auto* capsule = a->GetComponent<CapsuleCollider>();
    // "enabled" sits beside "fields" in the content, since it belongs to the component entry and
    // not to the reflected fields.
    EXPECT_FALSE(capsule->Enabled());
    EXPECT_FLOAT_EQ(capsule->Height(), 0.6f);
    EXPECT_EQ(capsule->Direction(), 2);
    EXPECT_EQ(a->GetComponent<BoxCollider>()->Size(), Vec3(1, 2, 3));
    // Each name sets the bit of its layer index: BodyPart gives 1 << 3 = 8 and Ground 1 << 4 = 16,
    // so the mask is 24.
    EXPECT_EQ(a->GetComponent<MaskHolder>()->mask.value, (1 << 3) | (1 << 4));
    // A single name needs no array. Default is layer 0, so its mask is 1 << 0 = 1, not 0.
    EXPECT_EQ(a->GetComponent<MaskHolder>()->other.value, 1);

    EXPECT_EQ(b->GetComponent<Rigidbody>()->Constraints(), RigidbodyConstraints::FreezeAll);
    auto* hinge = b->GetComponent<HingeJoint>();
    // The reference uses the id "a", not the name "A", and resolves to the Rigidbody on that
    // entity.
    EXPECT_EQ(hinge->ConnectedBody(), rb);
    EXPECT_EQ(hinge->Anchor(), Vec3(0, 1, 0));
    EXPECT_EQ(hinge->Axis(), Vec3(0, 0, 1));
    EXPECT_TRUE(hinge->UseLimits());
    EXPECT_EQ(hinge->MinAngle(), -30.f);
    EXPECT_EQ(hinge->MaxAngle(), 60.f);
    EXPECT_TRUE(hinge->EnableCollision());
    auto* cone = b->GetComponent<ConeTwistJoint>();
    // The content gives this joint no connectedBody, which leaves it null.
    EXPECT_EQ(cone->ConnectedBody(), nullptr);
    EXPECT_EQ(cone->SwingAxis(), Vec3(1, 0, 0));
    EXPECT_EQ(cone->LowTwistLimit(), -10.f);
    EXPECT_EQ(cone->HighTwistLimit(), 25.f);
    EXPECT_EQ(cone->Swing1Limit(), 30.f);
    EXPECT_EQ(cone->Swing2Limit(), 45.f);
    EXPECT_EQ(b->GetComponent<FixedJoint>()->ConnectedBody(), rb);
    // A number is taken as the raw bits: 5 is layers 0 and 2, and it loads although layer 2 has a
    // blank name.
    EXPECT_EQ(b->GetComponent<MaskHolder>()->mask.value, 5);
    // "Everything" sets all 32 bits, which reads as -1 in a signed int.
    EXPECT_EQ(b->GetComponent<MaskHolder>()->other.value, -1);

    // The names come from the content's layer settings.
    EXPECT_EQ(LayerMask::NameToLayer("BodyPart"), 3);
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
    // A blank name must not match the blank slots at 1 and 2; it counts as unknown, like "Nope".
    EXPECT_EQ(LayerMask::NameToLayer(""), -1);
    EXPECT_EQ(LayerMask::LayerToName(4), "Ground");
    EXPECT_EQ(LayerMask::LayerToName(1), "");
    // An index beyond the layers gives an empty name, the same answer as a blank slot.
    EXPECT_EQ(LayerMask::LayerToName(40), "");
    // Unknown names add no bits, so "Nope" leaves 1 | 16 = 17.
    EXPECT_EQ(LayerMask::GetMask({"Default", "Ground", "Nope"}), 1 | (1 << 4));

    // What the scene writer would store reads back the same.
    const nlohmann::json saved = library->SaveScene(*engine.GetRuntime().Scenes().ActiveScene());
    // The dump is compact, so the searched text has no spaces. The content listed FreezePositionY
    // first, yet FreezeRotation is expected first: the order written does not follow the order
    // read.
    EXPECT_NE(saved.dump().find(R"("constraints":["FreezeRotation","FreezePositionY"])"), std::string::npos)
        << saved.dump();
    EXPECT_NE(saved.dump().find(R"("mask":["BodyPart","Ground"])"), std::string::npos);
}

TEST_F(PhysicsContentTest, BadValuesNameTheFileThePathAndWhatWasExpected) {
    struct Case {
        // Text of the components array; path and expected are fragments that must both appear in
        // the error.
        const char* components;
        const char* path;
        const char* expected;
    };
    // "Bodypart" differs from the layer only in case, so names are case-sensitive, and the
    // suggested names leave out blank slots. In an array the path carries the index: the 7 is at
    // mask[1]. The value 64 is the first past the six constraint bits, 0..63.
    const Case cases[] = {
        {R"([{"type": "MaskHolder", "fields": {"mask": "Bodypart"}}])", "mask",
         R"(expected a layer name ("Default", "BodyPart", "Ground"))"},
        {R"([{"type": "MaskHolder", "fields": {"mask": ["BodyPart", 7]}}])", "mask[1]",
         "expected a layer name"},
        {R"([{"type": "MaskHolder", "fields": {"mask": true}}])", "mask", "expected a layer name"},
        {R"([{"type": "Rigidbody", "fields": {"constraints": "FreezeX"}}])", "constraints",
         "expected a constraint name or an array of them (None, FreezePositionX"},
        {R"([{"type": "Rigidbody", "fields": {"constraints": 64}}])", "constraints", "flag bits 0..63"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.components);
        const Status loaded = Load(std::string(R"([{"name": "E", "components": )") + c.components + "}]");
        ASSERT_FALSE(loaded);
        // Searching backwards from position 0 can only match at the start, so this checks that the
        // message begins with the scene path.
        EXPECT_EQ(loaded.error().rfind("scenes/test.json: ", 0), 0u) << loaded.error();
        EXPECT_NE(loaded.error().find(c.path), std::string::npos) << loaded.error();
        EXPECT_NE(loaded.error().find(c.expected), std::string::npos) << loaded.error();
        // The cases share one scene and one entity name, so an entity left by an earlier failed
        // load would show up here too.
        EXPECT_EQ(Named("E"), nullptr);  // nothing half built
    }
}

}  // namespace
