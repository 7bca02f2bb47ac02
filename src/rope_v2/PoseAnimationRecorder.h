#pragma once
// Records the pose the player built and feeds the celebration's clips in.
// Called once per snap of a limb and once more after a pose's completion,
// it counts those calls in `index`: the second and third draw a dance clip
// each into slots 1 and 2 of the figure's override controller; the fourth
// records the figure's pose over four frames into a clip that goes into
// slot 3. AnimationRecordingUtils sets `index` back to 0 after each
// celebration.
//
// Dance clips are drawn from a pool copied from `betweenAnimations` on the
// first frame and never refilled within the level, so a level of N poses
// needs at least 2N of them. With the pool empty the slot keeps the clip it
// had and a warning names the level.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/TransformCurveRecorder.h"
#include "engine/routine/Routine.h"
#include "framework/di/InjectedMono.h"
#include "framework/progress/ILevelNumber.h"

namespace engine {
class Transform;
}

namespace rope_v2 {

class AnimationRecordingUtils;

class PoseAnimationRecorder : public framework::InjectedMono {
  public:
    static constexpr int RecordedFrames = 4;

    std::vector<engine::Ref<engine::anim::AnimationClip>> betweenAnimations;
    int index = 0;

    void OnSwitchAnimations();

    void Start() override;

    // The last recorded clip (null before the first recording).
    engine::anim::AnimationClip* RecordedClip() const { return _temporaryClip; }
    // Dance clips not drawn yet in this level.
    size_t ClipsLeft() const { return _temporaryModifiedAnimationsList.size(); }

    static void Reflect(engine::reflect::Registrar<PoseAnimationRecorder>& r);

  private:
    void SetupRecorders();
    engine::Routine StartAnimation();
    void ExportAnimationClip();
    void DrawDanceClip(int slot);
    std::string LevelName() const;

    engine::Ref<AnimationRecordingUtils> _recordingUtils;
    std::vector<engine::Ref<engine::anim::AnimationClip>> _temporaryModifiedAnimationsList;
    std::vector<engine::Ref<engine::Transform>> _allRecordedTransforms;
    std::vector<engine::anim::TransformCurveRecorder> _objRecorders;
    // Every clip recorded in this level: the override controller holds its
    // replacements weakly, so the recorder keeps them alive for the scene.
    std::vector<std::unique_ptr<engine::anim::AnimationClip>> _recordedClips;
    engine::anim::AnimationClip* _temporaryClip = nullptr;
    std::string _fileName = "Vorla-Animation";
    float _nowTime = 0.f;
    // Only for the warning about an exhausted pool.
    engine::Ref<framework::ILevelNumber> _levelNumber;
};

}  // namespace rope_v2
