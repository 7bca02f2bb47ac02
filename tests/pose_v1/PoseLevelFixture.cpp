/*
 * Plays the sample pose level the way a player would, with taps and drags on the screen, and
 * records the signals it answers with. StartSample must come first: it runs the level from a
 * private copy of the content, which a test may patch, and subscribes the listeners that fill the
 * heard list. TapToStart then brings the level into play, after which Drag and Place can move the
 * markers. Components are looked up by entity name on each call, so nothing is cached between
 * scenes, and names in the sample and in this code have to agree.
 */
#include "pose_v1/PoseLevelFixture.h"

#include <fstream>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "framework/di/MonoDI.h"
#include "framework/signals/SignalBus.h"
#include "pose_v1/ChangeScoreAtFinish.h"
#include "pose_v1/CollectionsHandler.h"
#include "pose_v1/Effector.h"
#include "pose_v1/EffectorSystem.h"
#include "pose_v1/InverseKinematicHandler.h"
#include "pose_v1/LevelController.h"
#include "pose_v1/LevelState.h"
#include "pose_v1/MovingPoint.h"
#include "pose_v1/SavableManager.h"
#include "ui/FinishLevelHandler.h"

namespace pose_v1::testing {

namespace fs = std::filesystem;

// Gives the prefix of a limb's entities in the sample. Arms are named after their hands, so
// LeftArm leads to "LeftHandEffector" and "LeftHandMarker".
std::string LimbName(BodyPart part) {
    switch (part) {
        case BodyPart::LeftArm:
            return "LeftHand";
        case BodyPart::RightArm:
            return "RightHand";
        case BodyPart::LeftFoot:
            return "LeftFoot";
        case BodyPart::RightFoot:
            return "RightFoot";
    }
    return "?";
}

// The patch changes the copied scene, never the game's own content. A failed ASSERT leaves only
// this function, so a test that goes on after one has no listeners.
void PoseLevelTest::StartSample(const Patch& patch) {
    fs::copy(LIMBER_CONTENT_DIR, content_.Path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const fs::path scenePath = content_.Path() / kSampleScene;
    nlohmann::json scene = nlohmann::json::parse(std::ifstream(scenePath));
    if (patch)
        patch(scene);
    // The unnamed stream is closed at the end of this statement, so the whole file is on disk
    // before Start reads it.
    std::ofstream(scenePath) << scene.dump(1);
    ASSERT_TRUE(Start(kSampleScene, content_.Path()));
    ASSERT_NE(ActiveScene(), nullptr);
    ASSERT_EQ(ActiveScene()->Name(), "pose_level_sample");

    // Subscribed once the scene is running, so signals sent while it starts are not in the list.
    framework::SignalBus& bus = Bus();
    bus.Sub<ChangeState>([this](ChangeState s) {
        // Indexed by the numeric value of the state, so the order must follow the enum. A new
        // state needs its name here, or the lookup reads past the end.
        static const char* names[] = {"Start", "GamePlay", "ChangeCurrentSilhouette", "Finish"};
        heard.push_back(std::string("state ") + names[static_cast<int>(s.State)]);
    });
    bus.Sub<ChangeScoreAtFinish>(
        [this](ChangeScoreAtFinish s) { heard.push_back("score " + std::to_string(s.Attempts)); });
    bus.Sub<ui::FinishLevelHandler::FinishSignal>([this](ui::FinishLevelHandler::FinishSignal s) {
        heard.push_back(std::string("finish ") + (s.IsWin ? "win " : "lose ") +
                        std::to_string(s.AmountOfPoints));
    });
}

// Edits only the JSON, so it has an effect only from within a patch, before the scene is written
// and started. Fields are merged one by one: overrides already set for other fields of the
// component stay.
void PoseLevelTest::OverrideSystem(nlohmann::json& scene, const std::string& component,
                                   const nlohmann::json& fields) {
    for (nlohmann::json& entity : scene["entities"]) {
        if (entity.value("id", "") != "system")
            continue;
        nlohmann::json& overrides = entity["overrides"]["/" + component];
        for (const auto& [key, value] : fields.items())
            overrides[key] = value;
        return;
    }
    ADD_FAILURE() << "the sample has no system placement";
}

void PoseLevelTest::TapToStart() {
    Tap(640, 60);
    ASSERT_TRUE(StepUntil([&] { return Flow().state == LevelState::GamePlay; }, 60));
    Step(2);  // the markers' colliders join the physics world at its next step
}

namespace {
// Inactive entities too: the markers are hidden until the first tap.
engine::Entity* FindBelow(engine::Transform& t, const std::string& name) {
    // Depth first, the entity before its children, so where a name occurs twice the outer or
    // earlier one is found.
    if (t.GetEntity()->Name() == name)
        return t.GetEntity();
    for (engine::Transform* child : t.Children())
        if (engine::Entity* found = FindBelow(*child, name))
            return found;
    return nullptr;
}
}  // namespace

// Stops at the first root that holds the name. A miss is recorded as a test failure and returns
// null.
engine::Entity* PoseLevelTest::Named(const std::string& name) {
    engine::Entity* found = nullptr;
    for (engine::Entity* root : ActiveScene()->RootEntities())
        if (!found)
            found = FindBelow(root->GetTransform(), name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

Effector* PoseLevelTest::EffectorOf(BodyPart part) {
    engine::Entity* e = Named(LimbName(part) + "Effector");
    return e ? e->GetComponent<Effector>() : nullptr;
}

MovingPoint* PoseLevelTest::MarkerOf(BodyPart part) {
    engine::Entity* e = Named(LimbName(part) + "Marker");
    return e ? e->GetComponent<MovingPoint>() : nullptr;
}

// This and the accessors below dereference what they find, so they need a started sample, and
// their references last only as long as its scene.
EffectorSystem& PoseLevelTest::Checker() {
    return *Named("System")->GetComponent<EffectorSystem>();
}
LevelController& PoseLevelTest::Flow() {
    return *Named("System")->GetComponent<LevelController>();
}
CollectionsHandler& PoseLevelTest::Collections() {
    return *Named("System")->GetComponent<CollectionsHandler>();
}
SavableManager& PoseLevelTest::Savable() {
    return *Named("System")->GetComponent<SavableManager>();
}
InverseKinematicHandler& PoseLevelTest::DragHandler() {
    return *Named("PoseInput")->GetComponent<InverseKinematicHandler>();
}
framework::SignalBus& PoseLevelTest::Bus() {
    return framework::MonoDI::Instance()->Signals();
}
engine::Camera& PoseLevelTest::Camera() {
    return *engine::Camera::Main();
}

engine::Vec2 PoseLevelTest::ScreenPointOf(const engine::Vec3& world) {
    const engine::Vec3 p = Camera().WorldToScreenPoint(world);
    return {p.x, p.y};
}

// If the checker has no target for the marker, the failure is recorded and the origin is returned.
engine::Vec3 PoseLevelTest::TargetOf(BodyPart part) {
    engine::Vec3 target{0, 0, 0};
    EXPECT_TRUE(Checker().TargetOf(*MarkerOf(part), target)) << LimbName(part);
    return target;
}

void PoseLevelTest::Drag(BodyPart part, const engine::Vec3& world, int holdFrames, bool release) {
    const engine::Vec2 from = ScreenPointOf(MarkerOf(part)->Position());
    // The target keeps the marker's own depth: for a target at (1, 2, 5) and a marker at depth 0,
    // the point projected is (1, 2, 0). Under a perspective camera another depth would land
    // elsewhere on the screen.
    const engine::Vec2 to = ScreenPointOf({world.x, world.y, MarkerOf(part)->Position().z});
    PointerDown(from.x, from.y);
    // A frame between press and move lets the marker be grabbed where it stands, before the
    // pointer leaves it. Without a release the pointer stays down, and the test has to call
    // Release itself.
    Step();
    PointerMove(to.x, to.y);
    Step(holdFrames);
    if (release)
        Release(to);
}

void PoseLevelTest::Release(engine::Vec2 at) {
    PointerUp(at.x, at.y);
    Step(2);
}

void PoseLevelTest::Place(BodyPart part) {
    // Both numbers are read before the drag, because dropping the last limb moves the checker on
    // to the next silhouette.
    const int before = Checker().Attempts();
    const int silhouette = Checker().CurrentSilhouetteNumber();
    Drag(part, TargetOf(part));
    EXPECT_EQ(Checker().Attempts(), before + 1) << LimbName(part);
    // The last limb of a silhouette frees every effector for the next one.
    if (Checker().CurrentSilhouetteNumber() == silhouette && !Checker().FinishState()) {
        EXPECT_EQ(EffectorOf(part)->state, EffectorState::Saved) << LimbName(part);
    }
}

}  // namespace pose_v1::testing
