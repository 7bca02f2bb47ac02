#pragma once
// The target pose of a first-version level, shown as translucent copies of
// the figure whose opacity pulses slowly, and the change from one target
// pose to the next. The level flow calls every operation; the silhouettes
// never act on their own.
//
// The first entry of `silhouettes` is the current silhouette: it carries
// the animator (a blend tree on "Blend": 0 the first pose, 1 the second) and
// is the one turned and slid during a pose change. From the start-up step on
// its animator is disabled, holding the first pose, and only runs while a
// pose change blends.
//
// Pulses. Each Subscribe starts a pulse routine beside any earlier one and
// appends the renderers of the silhouettes active at that moment to the
// list every pulse reads (never cleared, so a renderer met twice is tweened
// twice, each time to the same value). UnSubscribe stops only the latest
// pulse; older ones go on tweening the hidden materials, which is harmless
// as every pulse drives the same values.
//
// A pose change ends with the blend at exactly 1 (the second pose written
// once more before the animator is frozen again) and fires ChangeState with
// GamePlay synchronously from its last step, so the level flow's GamePlay entry (which calls Subscribe again)
// runs inside this component's routine.
//
// No silhouettes: Subscribe and UnSubscribe log "There is no silhouette in
// scene." and do nothing else; a pose change logs the same line and fires
// GamePlay at once, so the level still goes on.
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Entity.h"
#include "engine/core/Math.h"
#include "engine/render/MeshRenderer.h"
#include "engine/routine/Routine.h"
#include "framework/di/InjectedMono.h"

namespace pose_v1 {

class SilhouettesHandler : public framework::InjectedMono {
  public:
    static constexpr int Blend = engine::anim::Animator::StringToHash("Blend");
    static constexpr const char* NoSilhouetteMessage = "There is no silhouette in scene.";

    void Subscribe();
    void UnShow();
    void Show();
    void RotateAndChangeSilhouetteAnimation();
    void UnSubscribe();
    void ErrorMessenger();

    engine::Entity* CurrentSilhouette() const { return _currentSilhouette.Get(); }
    bool IsChangingPose() const { return _changing; }

    static void Reflect(engine::reflect::Registrar<SilhouettesHandler>& r);

  protected:
    void OnSyncStart() override;

  private:
    engine::Routine FadeInAndOut();
    engine::Routine ChangeAnimation();
    void FadeAllTo(float alpha, float duration);
    void SetAllActive(bool active);
    bool HasSilhouettes() const;

    std::vector<engine::Ref<engine::Entity>> silhouettes;
    float intervalTime = 1.f;
    float lowestFadeValue = 0.2f;
    float highestFadeValue = 0.5f;
    float silhouetteRotationDuration = 1.5f;
    float changeAnimationSpeed = 0.55f;
    float rotationMultiplier = 1.f;
    float lerpChangeSpeed = 1.5f;
    engine::Vec3 idealPositionForSecondPose{0, 0, 0};
    engine::Vec3 idealRotationForSecondPose{0, 0, 0};

    engine::RoutineHandle _fadeInAndOutRoutine;
    engine::Ref<engine::anim::Animator> _animatorController;
    engine::Ref<engine::Entity> _currentSilhouette;
    std::vector<engine::Ref<engine::MeshRenderer>> _allMeshRenderers;
    bool _changing = false;
};

}  // namespace pose_v1
