#pragma once
// The composed sample level (content/scenes/pose_level_sample.json) played
// headless: a copy of the game's content in a temporary folder, the scene
// patched per test before it loads, pointer drags aimed at the markers'
// screen points, and a recorder of the level's signals.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Entity.h"
#include "engine/core/Math.h"
#include "pose_v1/BodyPart.h"
#include "support/SceneFixture.h"

namespace engine {
class Camera;
}
namespace framework {
class SignalBus;
}

namespace pose_v1 {
class CollectionsHandler;
class Effector;
class EffectorSystem;
class InverseKinematicHandler;
class LevelController;
class MovingPoint;
class SavableManager;
}  // namespace pose_v1

namespace pose_v1::testing {

inline constexpr const char* kSampleScene = "scenes/pose_level_sample.json";

// "LeftHand", "RightHand", "LeftFoot", "RightFoot": the prefix of the
// sample's effector and marker entities.
std::string LimbName(BodyPart part);

class PoseLevelTest : public limber::testing::SceneFixture {
  protected:
    using Patch = std::function<void(nlohmann::json& scene)>;

    // Loads the sample scene, changed by `patch` first; runs its first frame.
    void StartSample(const Patch& patch = {});
    // Fields of a component of the System placement, set through its
    // overrides ("EffectorSystem", {"tutorial": true}).
    static void OverrideSystem(nlohmann::json& scene, const std::string& component,
                               const nlohmann::json& fields);

    // The first tap: the start menu fires OnStartLevel and the level plays.
    void TapToStart();

    engine::Entity* Named(const std::string& name);
    Effector* EffectorOf(BodyPart part);
    MovingPoint* MarkerOf(BodyPart part);
    EffectorSystem& Checker();
    LevelController& Flow();
    CollectionsHandler& Collections();
    SavableManager& Savable();
    InverseKinematicHandler& DragHandler();
    framework::SignalBus& Bus();
    engine::Camera& Camera();

    engine::Vec2 ScreenPointOf(const engine::Vec3& world);
    // The marker's target in the current silhouette (fails the test when
    // the presets have none).
    engine::Vec3 TargetOf(BodyPart part);

    // Touches the limb's marker, moves the pointer to `world` (in the
    // marker's screen plane) and holds it there for `holdFrames`; releases
    // when told to.
    void Drag(BodyPart part, const engine::Vec3& world, int holdFrames = 60, bool release = true);
    // Lifts the finger at `at` and steps until the pose checker has seen
    // it: the drag handler runs after the checker within a frame, so a
    // release reaches the checker in the next one.
    void Release(engine::Vec2 at);
    // Drags the limb onto its target and lets go; steps until it is placed.
    void Place(BodyPart part);

    // What the level's signals reached, in order: "state Finish",
    // "score 8", "finish win 884".
    std::vector<std::string> heard;

  private:
    limber::testing::TempDir content_;
};

}  // namespace pose_v1::testing
