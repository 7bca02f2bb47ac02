#include "pose_v1/SilhouettesHandler.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "pose_v1/LevelState.h"

namespace pose_v1 {

LIMBER_REFLECT_CLASS(SilhouettesHandler, framework::InjectedMono);

void SilhouettesHandler::Reflect(engine::reflect::Registrar<SilhouettesHandler>& r) {
    r.Field("silhouettes", &SilhouettesHandler::silhouettes);
    r.Field("intervalTime", &SilhouettesHandler::intervalTime);
    // Both fade values are opacities an editor keeps between 0 and 0.5.
    r.Field("lowestFadeValue", &SilhouettesHandler::lowestFadeValue);
    r.Field("highestFadeValue", &SilhouettesHandler::highestFadeValue);
    r.Field("silhouetteRotationDuration", &SilhouettesHandler::silhouetteRotationDuration);
    r.Field("changeAnimationSpeed", &SilhouettesHandler::changeAnimationSpeed);
    r.Field("rotationMultiplier", &SilhouettesHandler::rotationMultiplier);
    // Kept between 0.5 and 15 by the editor.
    r.Field("lerpChangeSpeed", &SilhouettesHandler::lerpChangeSpeed);
    r.Field("idealPositionForSecondPose", &SilhouettesHandler::idealPositionForSecondPose);
    r.Field("idealRotationForSecondPose", &SilhouettesHandler::idealRotationForSecondPose);
    r.Method("RotateAndChangeSilhouetteAnimation", &SilhouettesHandler::RotateAndChangeSilhouetteAnimation);
    r.Button("Rotate And Change Silhouette Animation",
             &SilhouettesHandler::RotateAndChangeSilhouetteAnimation);
}

void SilhouettesHandler::OnSyncStart() {
    if (silhouettes.empty() || !silhouettes.front()) {
        engine::Log::Error(
            "SilhouettesHandler on '{}' has no current silhouette: the first entry of "
            "'silhouettes' is missing",
            GetEntity()->Name());
        return;
    }
    _currentSilhouette = silhouettes.front();
    _animatorController = _currentSilhouette->GetComponent<engine::anim::Animator>();
    if (_animatorController) {
        // Write the first pose once before freezing: a disabled animator
        // writes nothing, and it may not have run a frame yet.
        _animatorController->Evaluate(0.f);
        _animatorController->SetEnabled(false);
    }
}

bool SilhouettesHandler::HasSilhouettes() const {
    return !silhouettes.empty();
}

void SilhouettesHandler::SetAllActive(bool active) {
    for (const auto& silhouette : silhouettes)
        if (silhouette)
            silhouette->SetActive(active);
}

void SilhouettesHandler::Subscribe() {
    if (!HasSilhouettes()) {
        ErrorMessenger();
        return;
    }
    // Collected before activation: a silhouette that starts hidden joins
    // the pulse from the next Subscribe on.
    for (const auto& silhouette : silhouettes) {
        if (!silhouette)
            continue;
        for (engine::MeshRenderer* renderer : silhouette->GetComponentsInChildren<engine::MeshRenderer>())
            _allMeshRenderers.emplace_back(renderer);
    }
    SetAllActive(true);
    _fadeInAndOutRoutine = StartRoutine(FadeInAndOut());
}

void SilhouettesHandler::UnShow() {
    SetAllActive(false);
}

void SilhouettesHandler::Show() {
    SetAllActive(true);
}

void SilhouettesHandler::UnSubscribe() {
    if (!HasSilhouettes()) {
        ErrorMessenger();
        return;
    }
    if (_fadeInAndOutRoutine)
        StopRoutine(_fadeInAndOutRoutine);
    _fadeInAndOutRoutine = {};
    SetAllActive(false);
}

void SilhouettesHandler::ErrorMessenger() {
    engine::Log::Error("{}", NoSilhouetteMessage);
}

void SilhouettesHandler::FadeAllTo(float alpha, float duration) {
    auto& tweens = engine::tween::Tweens::Current();
    for (const auto& renderer : _allMeshRenderers)
        if (renderer)
            tweens.Fade(renderer->GetMaterial(), alpha, duration);
}

engine::Routine SilhouettesHandler::FadeInAndOut() {
    // One interval for the routine's whole life, as read when it starts.
    const float interval = intervalTime;
    while (true) {
        FadeAllTo(lowestFadeValue, interval);
        co_await engine::Seconds{interval};
        FadeAllTo(highestFadeValue, interval);
        co_await engine::Seconds{interval};
    }
}

void SilhouettesHandler::RotateAndChangeSilhouetteAnimation() {
    if (!_currentSilhouette) {
        ErrorMessenger();
        if (_signalBus)
            _signalBus->Fire(ChangeState{.State = LevelState::GamePlay});
        return;
    }
    engine::Transform& transform = _currentSilhouette->GetTransform();
    transform.SetEulerAngles({0, 0, 0});
    if (_animatorController)
        _animatorController->SetEnabled(true);
    // Just short of a whole turn per multiplier, through the angle itself
    // rather than the short way.
    engine::tween::Tweens::Current()
        .Rotate(&transform, {0, rotationMultiplier * 359.f, 0}, silhouetteRotationDuration,
                engine::tween::RotateMode::Beyond360)
        .SetEase(engine::tween::Ease::Linear);
    StartRoutine(ChangeAnimation());
}

namespace {
// Normalised linear interpolation, the short way round, t clamped to 0..1.
engine::Quat LerpRotation(const engine::Quat& a, engine::Quat b, float t) {
    t = engine::math::Clamp01(t);
    if (glm::dot(a, b) < 0.f)
        b = -b;
    return glm::normalize(a * (1.f - t) + b * t);
}
}  // namespace

engine::Routine SilhouettesHandler::ChangeAnimation() {
    _changing = true;
    float blend = 0.f;
    while (true) {
        if (blend >= 1.f) {
            _changing = false;
            if (_animatorController) {
                // The last step set the blend just short of 1; write the
                // second pose itself before freezing, so it holds that pose
                // and not the one a frame before it.
                _animatorController->SetFloat(Blend, 1.f);
                _animatorController->Evaluate(0.f);
                _animatorController->SetEnabled(false);
            }
            if (_signalBus)
                _signalBus->Fire(ChangeState{.State = LevelState::GamePlay});
            co_return;
        }
        if (_animatorController)
            _animatorController->SetFloat(Blend, blend);
        const float dt = engine::Time::DeltaTime();
        blend += dt * changeAnimationSpeed;
        if (_currentSilhouette &&
            !engine::math::Approximately(idealPositionForSecondPose, engine::Vec3{0, 0, 0})) {
            // The factor grows with the blend, so the slide eases in.
            const float k = blend * dt * lerpChangeSpeed;
            engine::Transform& transform = _currentSilhouette->GetTransform();
            const engine::Vec3 position = transform.LocalPosition();
            transform.SetLocalPosition(position +
                                       (idealPositionForSecondPose - position) * engine::math::Clamp01(k));
            transform.SetLocalRotation(
                LerpRotation(transform.LocalRotation(), engine::math::Euler(idealRotationForSecondPose), k));
        }
        co_await engine::NextFrame{};
    }
}

}  // namespace pose_v1
