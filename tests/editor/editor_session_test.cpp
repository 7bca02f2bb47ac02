/*
 * Checks how an editing session changes a scene and its data assets, how it takes those changes
 * back and what reaches the files. The fixture writes one asset and one scene into a temporary
 * folder, opens the scene through a content library and saves it once, so later comparisons start
 * from settled text. Tests then act through the session and look at the live entities, the scene
 * as JSON or the saved files. The library's assets and the runtime's scene are shared state, so
 * one undo step may cover both. Two further tests need no session: one picks entities with a
 * camera, the other resaves the real content in check mode.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "editor/ContentResave.h"
#include "editor/EditorSession.h"
#include "editor/ScenePicking.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Behaviour.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screen.h"
#include "support/SceneFixture.h"

using namespace engine;
using nlohmann::json;

namespace editor_test {

// A minimal asset with a single list. Buttons append to it, so its length and values show which
// button ran and whether its write was rolled back.
class EditorPreset : public content::DataAsset {
  public:
    std::vector<float> poses;
    static void Reflect(reflect::Registrar<EditorPreset>& r) {
        r.Field("poses", &EditorPreset::poses);
        // The second argument is the default file name: the create test expects
        // EditorPresets.json, not a name taken from the class.
        r.AssetMenu("Configs/EditorPresets", "EditorPresets");
    }
};
LIMBER_REFLECT_CLASS(EditorPreset, engine::content::DataAsset);

// An authoring component: one button records into its preset, one throws
// halfway through its change.
class EditorRecorder : public Behaviour {
  public:
    // The fixture's scene sets only the preset, so the other fields load with these defaults.
    // Tests rely on them after an undo: speed returns to 1 and count to 0.
    float speed = 1;
    int count = 0;
    Color tint = Color::White();
    // Filled from the asset reference in the scene file. Both buttons dereference it unchecked, so
    // a scene using them must name a preset.
    EditorPreset* preset = nullptr;
    // Reads the live transform, not the saved one. With the entity at (2, 0, 0) it appends 2;
    // moved to (5, 5, 5) during a pose it appends 5.
    void Record() { preset->poses.push_back(GetTransform().LocalPosition().x); }
    // Touches the asset and the scene before it throws, so a rollback that restores only one of
    // them fails the test.
    void Broken() {
        preset->poses.push_back(99);
        GetEntity()->SetName("half done");
        throw std::runtime_error("no pose to record");
    }
    static void Reflect(reflect::Registrar<EditorRecorder>& r) {
        r.Field("speed", &EditorRecorder::speed)
            .Field("count", &EditorRecorder::count)
            .Field("tint", &EditorRecorder::tint)
            .Field("preset", &EditorRecorder::preset);
        // Tests fetch buttons by position: buttons[0] is Record and buttons[1] is Broken. A new
        // button must go after these two or those indices shift.
        r.Button("Record", &EditorRecorder::Record);
        r.Button("Broken", &EditorRecorder::Broken);
    }
};
LIMBER_REFLECT_CLASS(EditorRecorder, engine::Behaviour);

}  // namespace editor_test

namespace {

using editor::EditorSession;
using editor_test::EditorPreset;
using editor_test::EditorRecorder;

void Put(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before anything reads the file.
    std::ofstream(file) << text;
}

json ReadJson(const std::filesystem::path& file) {
    return json::parse(ReadFile(file).value());
}

// Members are destroyed in reverse order: the session goes first, while the library and scenes it
// refers to still exist, and the temporary folder goes last. Keep that order when adding members.
struct EditorSessionTest : ::testing::Test {
    limber::testing::TempDir dir;
    std::filesystem::path root = dir.Path();
    EngineContext engine_;
    ScopedLogCapture log;
    // Not owned here: the engine context takes the library in SetUp, and this pointer is valid as
    // long as engine_ lives.
    content::ContentLibrary* library = nullptr;
    std::unique_ptr<EditorSession> session;

    void SetUp() override {
        Put(root / "assets/preset.json", R"({"type": "EditorPreset"})");
        // Root 0 is the recorder, whose x of 2 is the value Record stores. Root 1 has one child,
        // which lets the tests see a whole subtree deleted and restored.
        Put(root / "scenes/level.json", R"({"entities": [
            {"name": "Recorder", "transform": {"position": [2, 0, 0]},
             "components": [{"type": "EditorRecorder", "fields": {"preset": {"asset": "assets/preset.json"}}}]},
            {"name": "Other", "children": [{"name": "Child"}]}]})");
        library = &engine_.Provide(std::make_unique<content::ContentLibrary>(root));
        library->Install(engine_.GetRuntime().Scenes());
        session = std::make_unique<EditorSession>(*library, engine_.GetRuntime().Scenes());
        ASSERT_TRUE(session->Open("scenes/level.json"));
        ASSERT_TRUE(session->Save());  // the files in the canonical text, so diffs show only edits
        ASSERT_FALSE(session->Dirty());
    }
    // Looks the entity up anew on each call, because undo, stop and the end of a pose can rebuild
    // the scene and leave older pointers dangling. An index out of range throws.
    Entity* Root(size_t i) { return session->GetScene()->RootEntities().at(i); }
    EditorRecorder* Recorder() { return Root(0)->GetComponent<EditorRecorder>(); }
    json Saved() { return ReadJson(root / "scenes/level.json"); }
};

TEST_F(EditorSessionTest, AFieldEditUndoesRedoesAndSavesAsExactlyThatField) {
    const json before = Saved();
    ASSERT_TRUE(session->SetField(*Recorder(), "count", 7));
    EXPECT_EQ(Recorder()->count, 7);
    EXPECT_TRUE(session->Dirty());
    ASSERT_TRUE(session->Undo());
    EXPECT_EQ(Recorder()->count, 0);
    // Being dirty means differing from the saved state, not having been edited: undoing back to
    // what was saved clears it.
    EXPECT_FALSE(session->Dirty());
    ASSERT_TRUE(session->Redo());
    EXPECT_EQ(Recorder()->count, 7);
    ASSERT_TRUE(session->Save());
    // SetUp has already saved the scene in canonical form, so the difference holds the edited
    // field and no reformatting.
    const json diff = json::diff(before, Saved());
    ASSERT_EQ(diff.size(), 1u) << diff.dump();
    EXPECT_EQ(diff[0]["path"], "/entities/0/components/0/fields/count");
    EXPECT_EQ(diff[0]["value"], 7);
    EXPECT_FALSE(session->Dirty());
    // A value the field cannot take is refused and leaves no step.
    EXPECT_FALSE(session->SetField(*Recorder(), "count", "many"));
    // Saving keeps the history: the edit to 7 is still the step on top.
    EXPECT_EQ(session->UndoLabel(), "Set count");
}

// The colour picker hands over floats of 8-bit steps, which reach JSON as
// doubles; the file gets them as content writes colours: four channels at
// float precision.
TEST_F(EditorSessionTest, AColourFromThePickerSavesAsContentWritesColours) {
    // The channels are not exact in binary. 78 / 255 as a float prints as 0.30588236 in its
    // shortest form, while the same value widened to a double would need more digits.
    const float picked[4] = {217 / 255.f, 154 / 255.f, 78 / 255.f, 1.f};
    ASSERT_TRUE(
        session->SetField(*Recorder(), "tint", json::array({picked[0], picked[1], picked[2], picked[3]})));
    ASSERT_TRUE(session->Save());
    const std::string text = ReadFile(root / "scenes/level.json").value();
    // Compares text, since parsed JSON would hide how the digits and the array are laid out.
    EXPECT_NE(text.find(R"("tint": [0.8509804, 0.6039216, 0.30588236, 1])"), std::string::npos) << text;
    // Loaded and saved again, the text stays.
    ASSERT_TRUE(session->Open("scenes/level.json"));
    ASSERT_TRUE(session->Save());
    EXPECT_EQ(ReadFile(root / "scenes/level.json").value(), text);
}

TEST_F(EditorSessionTest, RotateAndScaleAreStepsSavedAsTheTransform) {
    ASSERT_TRUE(session->RotateTo(Root(0), {0, 90, 0}));
    ASSERT_TRUE(session->ScaleTo(Root(0), {2, 2, 2}));
    ASSERT_TRUE(session->Save());
    EXPECT_EQ(Saved()["entities"][0]["transform"]["scale"], json::array({2, 2, 2}));
    // The rotation passes through a quaternion and back to degrees, so it is compared with a
    // tolerance, while the scale is compared exactly.
    EXPECT_NEAR(Saved()["entities"][0]["transform"]["rotation"][1].get<float>(), 90.f, 1e-3f);
    // Steps come off in reverse order: this takes back the scale, the next undo the rotation.
    ASSERT_TRUE(session->Undo());
    EXPECT_EQ(Root(0)->GetTransform().LocalScale(), engine::Vec3(1.f));
    ASSERT_TRUE(session->Undo());
    EXPECT_NEAR(engine::math::ToEuler(Root(0)->GetTransform().LocalRotation()).y, 0.f, 1e-3f);
}

TEST_F(EditorSessionTest, CreateAndDeleteUndoAndKeepTheSelection) {
    const json start = library->SaveScene(*session->GetScene());
    Entity* made = session->CreateEntity("Made", &Root(1)->GetTransform());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(session->Selected(), made);
    EXPECT_EQ(Root(1)->GetTransform().Children().size(), 2u);
    session->Select(Root(1));
    // The deleted entity is the selected one and takes both its children along, so the selection
    // must become null. From here on the pointer in made must not be used.
    ASSERT_TRUE(session->Delete(Root(1)));
    EXPECT_EQ(session->GetScene()->RootEntities().size(), 1u);
    EXPECT_EQ(session->Selected(), nullptr);
    ASSERT_TRUE(session->Undo());  // the delete
    ASSERT_EQ(session->GetScene()->RootEntities().size(), 2u);
    // Compared with a fresh lookup, as the restored entity need not be the object that was
    // deleted.
    EXPECT_EQ(session->Selected(), Root(1));
    EXPECT_EQ(Root(1)->GetTransform().Children().size(), 2u);
    ASSERT_TRUE(session->Undo());  // the create
    // Comparing the whole scene as JSON also catches leftovers that a count of entities would
    // miss.
    EXPECT_EQ(library->SaveScene(*session->GetScene()), start);
    EXPECT_FALSE(session->CanUndo());
}

TEST_F(EditorSessionTest, ButtonAssetWritesAreOneStepAndSavedWithTheScene) {
    ASSERT_TRUE(session->RunButton(*Recorder(),
                                   reflect::TypeRegistry::Instance().Find("EditorRecorder")->buttons[0]));
    // The same pointer is read again after the undo, which therefore has to restore the asset in
    // place rather than replace the object.
    auto* preset = library->Load<EditorPreset>("assets/preset.json");
    ASSERT_EQ(preset->poses, std::vector<float>{2});
    EXPECT_TRUE(session->Dirty());
    ASSERT_TRUE(session->Undo());
    EXPECT_TRUE(preset->poses.empty());
    EXPECT_FALSE(session->Dirty());
    ASSERT_TRUE(session->Redo());
    ASSERT_TRUE(session->Save());
    EXPECT_EQ(ReadJson(root / "assets/preset.json"),
              json::parse(R"({"type": "EditorPreset", "fields": {"poses": [2]}})"));
}

TEST_F(EditorSessionTest, AThrowingButtonLeavesSceneAndAssetsAsTheyWere) {
    const json scene = library->SaveScene(*session->GetScene());
    EXPECT_FALSE(session->RunButton(*Recorder(),
                                    reflect::TypeRegistry::Instance().Find("EditorRecorder")->buttons[1]));
    // The name had already become "half done" when the button threw, so equal JSON shows that the
    // scene was rolled back.
    EXPECT_EQ(library->SaveScene(*session->GetScene()), scene);
    EXPECT_EQ(Root(0)->Name(), "Recorder");
    EXPECT_TRUE(library->Load<EditorPreset>("assets/preset.json")->poses.empty());
    EXPECT_FALSE(session->Dirty());
    EXPECT_FALSE(session->CanUndo());
    EXPECT_TRUE(log->Contains("no pose to record"));
    // While posing too, with the pose reset: the scene cannot be had back
    // with half a change in it otherwise.
    session->BeginPose();
    // Moves an entity the button does not touch. The later comparison with the scene from before
    // the pose shows that this movement is dropped too.
    Root(1)->GetTransform().SetLocalPosition(Vec3(0, 3, 0));
    EXPECT_FALSE(session->RunButton(*Recorder(),
                                    reflect::TypeRegistry::Instance().Find("EditorRecorder")->buttons[1]));
    EXPECT_FALSE(session->Posing());
    EXPECT_EQ(library->SaveScene(*session->GetScene()), scene);
    EXPECT_TRUE(library->Load<EditorPreset>("assets/preset.json")->poses.empty());
}

// A pose is simulated state: what moves under it is not saved, what the
// designer edits meanwhile is.
TEST_F(EditorSessionTest, APoseStaysOutOfTheSceneWhileEditsMadeDuringItAreKept) {
    const json before = Saved();
    session->BeginPose();
    Root(0)->GetTransform().SetLocalPosition(Vec3(5, 5, 5));  // as the physics would move it
    EXPECT_FALSE(session->Dirty());
    ASSERT_TRUE(session->SetField(*Recorder(), "count", 7));
    ASSERT_TRUE(session->Rename(Root(1), "Renamed"));
    // A recording reads the pose and keeps it; undoing it keeps it too.
    ASSERT_TRUE(session->RunButton(*Recorder(),
                                   reflect::TypeRegistry::Instance().Find("EditorRecorder")->buttons[0]));
    // The value is 5, not the scene's 2: the button ran on the posed transform.
    EXPECT_EQ(library->Load<EditorPreset>("assets/preset.json")->poses, std::vector<float>{5});
    // Takes back the recording, which changed only the asset, so the scene need not be rebuilt and
    // the pose can stay.
    ASSERT_TRUE(session->Undo());
    EXPECT_TRUE(session->Posing());
    EXPECT_EQ(Root(0)->GetTransform().LocalPosition(), Vec3(5, 5, 5));
    ASSERT_TRUE(session->Redo());
    ASSERT_TRUE(session->Save());
    json diff = json::diff(before, Saved());
    // One difference for the count and one for the name. A third would mean that the posed
    // position had reached the file.
    ASSERT_EQ(diff.size(), 2u) << diff.dump();
    EXPECT_EQ(diff[0]["path"], "/entities/0/components/0/fields/count");
    EXPECT_EQ(diff[1]["path"], "/entities/1/name");
    EXPECT_EQ(ReadJson(root / "assets/preset.json")["fields"]["poses"], json::array({5}));
    EXPECT_FALSE(session->Dirty());
    // An edit of the hierarchy ends the pose first, on the entity it named.
    Entity* made = session->CreateEntity("Made", &Root(1)->GetTransform());
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(session->Posing());
    EXPECT_EQ(made->GetTransform().Parent()->GetEntity()->Name(), "Renamed");
    // The pose's (5, 5, 5) is gone and the scene's own position is back, while the count set
    // during the pose is kept.
    EXPECT_EQ(Root(0)->GetTransform().LocalPosition(), Vec3(2, 0, 0));
    EXPECT_EQ(Recorder()->count, 7);
    // Undoing an edit of the scene while posing rebuilds it: the pose goes.
    session->BeginPose();
    Root(0)->GetTransform().SetLocalPosition(Vec3(5, 5, 5));
    // The step on top is the creation of "Made", an edit of the scene, unlike the recording undone
    // earlier.
    ASSERT_TRUE(session->Undo());
    EXPECT_FALSE(session->Posing());
    EXPECT_EQ(Root(0)->GetTransform().LocalPosition(), Vec3(2, 0, 0));
}

TEST_F(EditorSessionTest, AGestureIsOneStepAndOneThatEndsWhereItBeganIsNone) {
    session->BeginGesture();
    for (float speed : {1.5f, 2.f, 2.5f})
        ASSERT_TRUE(session->SetField(*Recorder(), "speed", speed));
    // Still inside the gesture, so a field edit and a move end up in the same step.
    ASSERT_TRUE(session->MoveTo(Root(0), json::array({3, 0, 0})));
    session->EndGesture();
    ASSERT_TRUE(session->SetField(*Recorder(), "count", 4));
    ASSERT_TRUE(session->Undo());  // the count
    ASSERT_TRUE(session->Undo());  // the whole gesture
    EXPECT_EQ(Recorder()->speed, 1.f);
    EXPECT_EQ(Root(0)->GetTransform().LocalPosition(), Vec3(2, 0, 0));
    EXPECT_FALSE(session->CanUndo());
    ASSERT_TRUE(session->Redo());
    // Redo goes straight to the gesture's last value, 2.5. The values 1.5 and 2 passed on the way
    // are not steps of their own.
    EXPECT_EQ(Recorder()->speed, 2.5f);
    ASSERT_TRUE(session->Undo());

    session->BeginGesture();
    ASSERT_TRUE(session->SetField(*Recorder(), "speed", 4));
    // Back to the speed the gesture began with, so nothing has changed when it ends and no step is
    // kept.
    ASSERT_TRUE(session->SetField(*Recorder(), "speed", 1));
    session->EndGesture();
    EXPECT_FALSE(session->CanUndo());
    EXPECT_FALSE(session->Dirty());
}

TEST_F(EditorSessionTest, StopPutsBackTheSceneAndAssetsOfBeforePlay) {
    // Left unsaved on purpose: Stop must return to the scene as it was when play began, not to the
    // file.
    ASSERT_TRUE(session->SetField(*Recorder(), "speed", 3));
    const json scene = library->SaveScene(*session->GetScene());
    session->Play();
    for (int i = 0; i < 5; ++i)
        engine_.GetRuntime().Step(1.0 / 60.0);
    // While playing, the test changes a transform, an asset and the list of entities, each of
    // which Stop has to put back.
    Root(0)->GetTransform().SetLocalPosition(Vec3(9, 9, 9));
    library->Load<EditorPreset>("assets/preset.json")->poses.push_back(5);
    Object::Destroy(Root(1));
    engine_.GetRuntime().Step(1.0 / 60.0);
    EXPECT_FALSE(session->CanUndo());  // no history while playing
    session->Stop();
    EXPECT_EQ(library->SaveScene(*session->GetScene()), scene);
    EXPECT_TRUE(library->Load<EditorPreset>("assets/preset.json")->poses.empty());
    ASSERT_TRUE(session->Undo());  // the edit before play is still there
    EXPECT_EQ(Recorder()->speed, 1.f);
}

TEST_F(EditorSessionTest, AssetMenuMakesANewAssetWithTheDefaultName) {
    const reflect::ClassInfo* info = reflect::TypeRegistry::Instance().Find("EditorPreset");
    // The path returned is relative to the content root. The folder assets/configs does not exist
    // yet, so creating the asset makes it as well.
    EXPECT_EQ(session->CreateAsset(*info, "assets/configs").value(), "assets/configs/EditorPresets.json");
    // The name is now taken, so a number is added instead of overwriting the first asset.
    EXPECT_EQ(session->CreateAsset(*info, "assets/configs").value(), "assets/configs/EditorPresets 2.json");
    // A folder that leads out of the content root is refused, and the next check makes sure that
    // nothing was created there.
    EXPECT_FALSE(session->CreateAsset(*info, "../outside"));
    EXPECT_FALSE(std::filesystem::exists(root.parent_path() / "outside"));
}

// The game's own data assets, as a designer makes them from the Create menu.
TEST_F(EditorSessionTest, TheGamesAssetMenuEntriesMakeAssetsThatLoadBack) {
    struct Case {
        const char* className;
        const char* menu;
        const char* file;
    } cases[] = {
        {"MovingPointsPresets", "Configs/MovingPointPresets", "assets/MovingPointPresets.json"},
        {"BonusLevels", "Configs/BonusLevels", "assets/BonusLevels.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        const reflect::ClassInfo* info = reflect::TypeRegistry::Instance().Find(c.className);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->assetMenu, c.menu);
        const engine::Result<std::string> made = session->CreateAsset(*info, "assets");
        ASSERT_TRUE(made) << made.error();
        EXPECT_EQ(*made, c.file);
        const engine::Result<content::DataAsset*> loaded = library->LoadAsset(c.file);
        ASSERT_TRUE(loaded) << loaded.error();
        // Compares the class records by address, so the loaded asset must be of exactly this
        // class, not merely some data asset.
        EXPECT_EQ(reflect::TypeRegistry::Instance().ClassOf(**loaded), info);
    }
}

TEST(ScenePickingTest, AClickSelectsTheNearestRenderedEntityUnderIt) {
    EngineContext engine;
    // Fixes the pixel coordinates used below: the middle of the view is (100, 50).
    Screen::SetSize(200, 100);
    Entity* cam = Entity::Create("Camera");
    cam->SetTag("MainCamera");
    auto* camera = cam->AddComponent<Camera>();
    auto add = [](const char* name, Vec3 at) {
        Entity* e = Entity::Create(name);
        e->GetTransform().SetLocalPosition(at);
        // Sets the mesh by name through the content fields, as a scene file would. Without a mesh
        // the entity would have no shape to hit.
        EXPECT_TRUE(content::ContentLibrary::Current().ApplyFields(*e->AddComponent<MeshRenderer>(),
                                                                   json{{"mesh", "Box"}}, "test"));
        return e;
    };
    Entity* near = add("Near", Vec3(0, 0, 5));
    Entity* far = add("Far", Vec3(0, 0, 10));
    Entity* side = add("Side", Vec3(3, 0, 10));
    Scene& scene = *Runtime::Current().Scenes().ActiveScene();
    EXPECT_EQ(editor::PickEntity(scene, *camera, Vec2(100, 50)), near);
    // An inactive entity must not block the click, so the one behind it on the same line is
    // picked.
    near->SetActive(false);
    EXPECT_EQ(editor::PickEntity(scene, *camera, Vec2(100, 50)), far);
    const Vec3 sideOnScreen = camera->WorldToScreenPoint(Vec3(3, 0, 10));
    EXPECT_EQ(editor::PickEntity(scene, *camera, Vec2(sideOnScreen)), side);
    // A pixel near the corner with no entity under it gives null, not the nearest entity.
    EXPECT_EQ(editor::PickEntity(scene, *camera, Vec2(1, 99)), nullptr);
    // Dragging keeps the entity's distance along the camera's view.
    const auto moved = editor::PointInCameraPlane(*camera, Vec2(sideOnScreen), Vec3(0, 0, 10));
    // The reference point (0, 0, 10) supplies the depth of 10 and the pixel supplies the
    // direction. The pixel that shows (3, 0, 10) must therefore lead back to that point.
    ASSERT_TRUE(moved);
    EXPECT_TRUE(math::Approximately(*moved, Vec3(3, 0, 10)))
        << moved->x << " " << moved->y << " " << moved->z;
}

TEST(ContentRoundTripTest, EverySceneAndAssetSavesBackByteIdentical) {
    ScopedLogCapture log;
    // Runs on the content folder itself, not on a copy, hence the mode that only checks.
    const editor::ResaveReport report =
        editor::ResaveContent(LIMBER_CONTENT_DIR, editor::ResaveMode::CheckOnly);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(report.errors.empty()) << report.errors.front();
    EXPECT_TRUE(report.changed.empty())
        << report.changed.front() << " and " << report.changed.size() - 1 << " more";
    // Guards against an empty pass: if no files were found, both lists above would be empty too.
    EXPECT_GT(report.scenes, 5);
    EXPECT_GT(report.assets, 20);
}

}  // namespace
