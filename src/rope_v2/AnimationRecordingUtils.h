#pragma once
// The figure's celebration after a completed pose: owns the figure's
// animator and the override controller that the recorder fills (slot 0 the
// rest pose, 1 and 2 drawn dance clips, 3 the recorded pose), blends the
// animator's "Blend" parameter from `lerpStartValue` to `lerpEndValue` over
// `blendDuration` while the scene's turning transform spins to y = 900
// degrees over `lerpDuration`, then hands the figure back to physics.
//
// The animator writes the figure only while a blend runs: it is disabled
// when found and again at the end of each blend, so between celebrations
// the bodies move the bones, not the clips.
#include <array>
#include <string>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorOverrideController.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Ease.h"
#include "framework/di/InjectedMono.h"

namespace engine {
class Transform;
}

namespace rope_v2 {

class PoseAnimationRecorder;
class RigidBodiesUtils;

class AnimationRecordingUtils : public framework::InjectedMono {
  public:
    static constexpr int BlendReference = engine::anim::Animator::StringToHash("Blend");
    // Local Euler angles the turning transform is tweened to: two and a half
    // turns from rest, not the short way to 180.
    static constexpr float TurnDegrees = 900.f;

    float lerpStartValue = 1.f;
    engine::Ref<engine::anim::AnimatorOverrideController> animatorOverrideController;
    float lerpEndValue = 0.f;
    float lerpDuration = 3.f;
    float blendDuration = 1.5f;

    void Initialize() { OnFindNecessaryValues(); }
    void OnFindNecessaryValues();
    void CreateAnimationForOneFrame();
    // Slot `index` of the override controller (its base clip named by
    // SlotName(index)) plays `clip` from now on.
    void OnAnimatorChange(engine::anim::AnimationClip* clip, int index);
    void OnAddAllClipsToBlendTree();

    static const std::string& SlotName(int index) { return _animations.at(static_cast<size_t>(index)); }
    PoseAnimationRecorder* Recorder() const { return _animationRecorder.Get(); }
    engine::anim::Animator* GetAnimator() const { return _animator.Get(); }
    engine::Transform* TurningRoot() const { return _transformRoot.Get(); }

    static void Reflect(engine::reflect::Registrar<AnimationRecordingUtils>& r);

  private:
    engine::Routine UpdateBlendTreeStats();
    void ResetAnimatorController();

    engine::tween::Ease _easeRotation = engine::tween::Ease::Linear;
    static const std::array<std::string, 4> _animations;
    engine::Ref<PoseAnimationRecorder> _animationRecorder;
    engine::Ref<engine::Transform> _transformRoot;
    engine::Ref<RigidBodiesUtils> _rbUtils;
    engine::Ref<engine::anim::Animator> _animator;
    engine::RoutineHandle _blend;
};

}  // namespace rope_v2
