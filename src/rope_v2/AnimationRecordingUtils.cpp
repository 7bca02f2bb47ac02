/*
 * Plays a blend on the figure's animator while another transform spins, then returns the figure to
 * physics. OnFindNecessaryValues must run first, as it fills the references the other methods use
 * and leaves the animator disabled. Clips are put into the override controller by slot, and
 * OnAddAllClipsToBlendTree starts the blend routine and the spin side by side. The routine itself
 * does the clean-up when its time is over.
 */
#include "rope_v2/AnimationRecordingUtils.h"

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/tween/Tweens.h"
#include "framework/utils/EntityUtils.h"
#include "rope_v2/PoseAnimationRecorder.h"
#include "rope_v2/RigidBodiesUtils.h"

namespace rope_v2 {

LIMBER_REFLECT_CLASS(AnimationRecordingUtils, framework::InjectedMono);

// Keys into the override controller, so each string must match a base clip's name exactly. The
// position is the slot number: OnAnimatorChange with index 3 replaces "Female Dynamic Pose (1)".
const std::array<std::string, 4> AnimationRecordingUtils::_animations = {
    "Root", "Female Dance Pose (1) 1", "Female Dance Pose (1)", "Female Dynamic Pose (1)"};

void AnimationRecordingUtils::Reflect(engine::reflect::Registrar<AnimationRecordingUtils>& r) {
    r.Field("lerpStartValue", &AnimationRecordingUtils::lerpStartValue);
    r.Field("animatorOverrideController", &AnimationRecordingUtils::animatorOverrideController);
    r.Field("lerpEndValue", &AnimationRecordingUtils::lerpEndValue);
    r.Field("lerpDuration", &AnimationRecordingUtils::lerpDuration);
    r.Field("blendDuration", &AnimationRecordingUtils::blendDuration);
    r.Field("_easeRotation", &AnimationRecordingUtils::_easeRotation);
    r.Find("_rbUtils", &AnimationRecordingUtils::_rbUtils);
    r.Method("Initialize", &AnimationRecordingUtils::Initialize);
    r.Method("OnAddAllClipsToBlendTree", &AnimationRecordingUtils::OnAddAllClipsToBlendTree);
}

void AnimationRecordingUtils::OnFindNecessaryValues() {
    const std::string& name = GetEntity()->Name();
    _animationRecorder = GetComponent<PoseAnimationRecorder>();
    _animator = GetComponent<engine::anim::Animator>();
    const std::vector<engine::tween::TweenAnimation*> turns =
        framework::EntityUtils::Find<engine::tween::TweenAnimation>();
    // The first TweenAnimation found decides what turns; its target is spun, not the entity
    // holding this component.
    _transformRoot = turns.empty() ? nullptr : turns.front()->Target();
    if (!_animationRecorder)
        engine::Log::Error("AnimationRecordingUtils on '{}' has no PoseAnimationRecorder beside it", name);
    if (!_transformRoot)
        engine::Log::Warning("AnimationRecordingUtils on '{}': no TweenAnimation in the scene; nothing turns",
                             name);
    if (!_animator) {
        engine::Log::Error("AnimationRecordingUtils on '{}' has no Animator beside it: no celebration plays",
                           name);
        // The controller set-up below needs an animator, while the recorder and the turning
        // transform found above stay usable.
        return;
    }
    if (animatorOverrideController) {
        _animator->SetRuntimeController(animatorOverrideController.Get());
    } else {
        engine::Log::Error("AnimationRecordingUtils on '{}' has no animatorOverrideController", name);
    }
    _animator->SetEnabled(false);
}

void AnimationRecordingUtils::CreateAnimationForOneFrame() {
    if (_animationRecorder)
        _animationRecorder->OnSwitchAnimations();
}

void AnimationRecordingUtils::OnAnimatorChange(engine::anim::AnimationClip* clip, int index) {
    // Checked before the cast to size_t, which would turn -1 into a huge index.
    if (index < 0 || index >= static_cast<int>(_animations.size())) {
        engine::Log::Error("AnimationRecordingUtils on '{}': no clip slot {}", GetEntity()->Name(), index);
        return;
    }
    if (!animatorOverrideController)
        return;
    (*animatorOverrideController)[_animations[static_cast<size_t>(index)]] = clip;
}

void AnimationRecordingUtils::OnAddAllClipsToBlendTree() {
    // A restart drops the running blend before its clean-up, so only one routine writes the
    // parameter and the new one does the unfreezing.
    StopRoutine(_blend);
    _blend = StartRoutine(UpdateBlendTreeStats());
    // The spin has its own duration: with the defaults it lasts 3 s against 1.5 s of blending, so
    // it goes on turning after physics has the figure back.
    if (_transformRoot)
        engine::tween::Tweens::Current()
            .RotateLocal(_transformRoot.Get(), {0.f, TurnDegrees, 0.f}, lerpDuration,
                         engine::tween::RotateMode::Beyond360)
            .SetEase(_easeRotation);
}

engine::Routine AnimationRecordingUtils::UpdateBlendTreeStats() {
    if (_animator)
        _animator->SetEnabled(true);
    float elapsed = 0.f;
    // A blendDuration of 0 skips the loop, so the division below never sees it, and the routine
    // goes straight to the hand-over.
    while (elapsed < blendDuration) {
        // Linear in elapsed time: with the defaults, 0.75 s in gives 1 + (0 - 1) * 0.75 / 1.5 =
        // 0.5. The first pass writes lerpStartValue itself.
        if (_animator)
            _animator->SetFloat(BlendReference,
                                lerpStartValue + (lerpEndValue - lerpStartValue) * elapsed / blendDuration);
        elapsed += engine::Time::DeltaTime();
        co_await engine::NextFrame{};
    }
    // Physics takes the figure back from the pose the blend ended on.
    if (_rbUtils)
        _rbUtils->UnFreezeAllRigidBodies();
    ResetAnimatorController();
}

void AnimationRecordingUtils::ResetAnimatorController() {
    if (_animator)
        _animator->SetEnabled(false);
    if (_animationRecorder)
        _animationRecorder->index = 0;
}

}  // namespace rope_v2
