#pragma once
// A rope level without ropes for the level flow, the detection and the pose
// data: the system entity with the controller's components, four limb ends
// (free bodies without gravity, tagged "Attach") far from their targets, a
// body of the figure, four circles, and pose data built in code with
// `silhouettes` poses for level 1.
#include <memory>
#include <string>

#include "engine/core/Transform.h"
#include "pose_v1/BodyPart.h"
#include "rope_v2/AttachesMovement.h"
#include "rope_v2/LevelController.h"
#include "rope_v2/PointsPositions.h"
#include "rope_v2/RopeAttach.h"
#include "rope_v2/RopeLevelTest.h"
#include "rope_v2/SaveAndReadManager.h"
#include "ui/FinishLevelHandler.h"
#include "ui/StartMenu.h"

namespace rope_v2::testing {

inline constexpr pose_v1::BodyPart kParts[] = {pose_v1::BodyPart::LeftArm, pose_v1::BodyPart::RightArm,
                                               pose_v1::BodyPart::LeftFoot, pose_v1::BodyPart::RightFoot};

class RopeLevelSceneTest : public RopeLevelTest {
  protected:
    // Target of `part` in pose `silhouette` (0-based): a different place per
    // pose, with a depth the limbs do not have.
    static engine::Vec3 Target(pose_v1::BodyPart part, int silhouette) {
        const float s = 0.3f * static_cast<float>(silhouette);
        switch (part) {
            case pose_v1::BodyPart::LeftArm:
                return {-1.f + s, 2.f, 0.4f};
            case pose_v1::BodyPart::RightArm:
                return {1.f, 2.f + s, 0.4f};
            case pose_v1::BodyPart::LeftFoot:
                return {-0.5f, 0.f - s, 0.4f};
            case pose_v1::BodyPart::RightFoot:
                return {0.5f + s, 0.f, 0.4f};
        }
        return {};
    }

    // `level` is the pose data's 0-based level index the poses go under.
    // `controllerType` names the level controller's class; empty: the scene
    // has none and the test wires the start-up steps itself.
    void LoadLevel(int silhouettes, int level = 0,
                   const std::string& controllerType = "rope_v2::LevelController") {
        for (int s = 0; s < silhouettes; ++s) {
            std::vector<Position> pose;
            for (pose_v1::BodyPart part : kParts)
                pose.emplace_back(part, Target(part, s));
            data->CreateLevelPreset(level, s, pose);
        }
        Json entities = Json::array({SystemEntity(), CameraEntity()});
        Json& system = entities[0]["components"];
        Json circles = Json::array();
        for (pose_v1::BodyPart part : kParts)
            circles.push_back({{"ref", pose_v1::BodyPartName(part) + "Circle"}, {"component", "Point"}});
        if (!controllerType.empty())
            system.push_back({{"type", controllerType}, {"fields", {{"waitingForAnimationTime", 0.5}}}});
        for (Json c :
             {Json{{"type", "Circles"}, {"fields", {{"randomize", false}}}}, Json{{"type", "ListsContainer"}},
              Json{{"type", "UVUtils"}},
              Json{{"type", "SaveAndReadManager"}, {"fields", {{"levelIndex", 1}, {"silhouetteNumber", 1}}}},
              Json{{"type", "RigidBodiesUtils"}},
              Json{{"type", "PointsSetter"}, {"fields", {{"allCircles", circles}}}},
              Json{{"type", "AttachesMovement"}}, Json{{"type", "ScreenShotsPositionsManager"}}})
            system.push_back(c);
        float x = -2.f;
        for (pose_v1::BodyPart part : kParts) {
            const std::string name = pose_v1::BodyPartName(part);
            entities.push_back(
                {{"id", name},
                 {"name", name},
                 {"tag", "Attach"},
                 {"transform", {{"position", {x, 4, 0}}}},
                 {"components",
                  Json::array({{{"type", "Rigidbody"}, {"fields", {{"useGravity", false}}}},
                               {{"type", "SphereCollider"}, {"fields", {{"radius", 0.05}}}},
                               {{"type", "RopeAttach"}, {"fields", {{"currentBodyPart", name}}}}})}});
            entities.push_back(
                {{"id", name + "Circle"},
                 {"name", name + "Circle"},
                 {"components", Json::array({{{"type", "SpriteRenderer"}},
                                             {{"type", "Point"}, {"fields", {{"bodyPart", name}}}}})}});
            x += 1.3f;
        }
        entities.push_back(
            {{"id", "torso"},
             {"name", "Torso"},
             {"transform", {{"position", {0, 6, 0}}}},
             {"components", Json::array({{{"type", "Rigidbody"}, {"fields", {{"useGravity", false}}}},
                                         {{"type", "SphereCollider"}, {"fields", {{"radius", 0.05}}}}})}});
        Load(entities, [this] {
            FindOne<SaveAndReadManager>()->positionsPresets = engine::Ref<PointsPositions>(data.get());
        });
        framework::MonoDI::Instance()->Signals().Sub<ui::FinishLevelHandler::FinishSignal>(
            [this](ui::FinishLevelHandler::FinishSignal f) { finishes.push_back(f.AmountOfPoints); });
        detection = FindOne<AttachesMovement>();
        manager = FindOne<SaveAndReadManager>();
        controller = FindOne<LevelController>();
    }

    RopeAttach* AttachOf(pose_v1::BodyPart part) { return Find<RopeAttach>(pose_v1::BodyPartName(part)); }
    // The limb stands at `at` (the body follows at the next step).
    void Place(pose_v1::BodyPart part, const engine::Vec3& at) {
        AttachOf(part)->GetTransform().SetLocalPosition(at);
    }
    // The player grabs a rope, lets go and the frame of the release runs.
    void Grab() { framework::MonoDI::Instance()->Signals().Fire(Touched{}); }
    void ReleasePointer() {
        input.OnPointerDown(5, 5);
        Step();
        input.OnPointerUp(5, 5);
        Step();
    }
    void StartLevel() {
        framework::MonoDI::Instance()->Signals().Fire(ui::StartMenu::OnStartLevel{});
        Step(10);  // detection starts 0.1 s after
    }
    // Every limb next to its current target (at a depth of its own), then a
    // release.
    void CompletePose() {
        for (pose_v1::BodyPart part : kParts) {
            const engine::Vec3 t = AttachOf(part)->idealPosition;
            Place(part, {t.x + 0.05f, t.y, -0.7f});
        }
        Step(2);
        ReleasePointer();
    }

    std::unique_ptr<PointsPositions> data = std::make_unique<PointsPositions>();
    std::vector<int> finishes;
    AttachesMovement* detection = nullptr;
    SaveAndReadManager* manager = nullptr;
    LevelController* controller = nullptr;
};

}  // namespace rope_v2::testing
