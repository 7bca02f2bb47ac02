/*
 * Colours the target circles through Circles and turns them towards the main camera once per
 * frame. Subscribe initialises the circles and starts the turning routine, which runs until
 * UnSubscribe stops it. Painting and visibility calls go straight to Circles, whether or not the
 * routine is running.
 */
#include "rope_v2/UVUtils.h"

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "rope_v2/Circles.h"

namespace rope_v2 {

LIMBER_REFLECT_CLASS(UVUtils, framework::InjectedMono);

engine::Color UVUtils::_temporaryColor = engine::Color::White();

void UVUtils::Reflect(engine::reflect::Registrar<UVUtils>& r) {
    r.Find("_circles", &UVUtils::_circles);
    r.Method("Subscribe", &UVUtils::Subscribe);
    r.Method("UnSubscribe", &UVUtils::UnSubscribe);
    r.Method("ReturnVisibility", &UVUtils::ReturnVisibility);
}

void UVUtils::Subscribe() {
    if (!_circles) {
        engine::Log::Error("UVUtils on '{}' found no Circles in the scene", GetEntity()->Name());
        return;
    }
    _circles->Initialize();
    // A second Subscribe must not leave a routine behind that nobody stops.
    StopRoutine(_uvUtilsRoutine);
    _uvUtilsRoutine = StartRoutine(OnStartUVView());
}

void UVUtils::UnSubscribe() {
    StopRoutine(_uvUtilsRoutine);
    _uvUtilsRoutine = {};
}

engine::Routine UVUtils::OnStartUVView() {
    // The loop has no exit of its own; without the wait for the next frame it would never give
    // control back.
    while (true) {
        FaceCamera();
        co_await engine::NextFrame{};
    }
}

void UVUtils::FaceCamera() {
    // Looked up on each step, so a change of main camera takes effect at the next turn.
    engine::Camera* camera = engine::Camera::Main();
    if (!camera || !_circles)
        return;
    const engine::Vec3 eye = camera->GetEntity()->GetTransform().Position();
    for (const engine::Ref<Point>& point : _circles->ListWithCircles)
        if (point)
            point->GetEntity()->GetTransform().LookAt(eye, engine::math::Up);
}

void UVUtils::Paint(bool rightPosition, pose_v1::BodyPart partTracker) {
    // The colour is static, shared by all instances, and is stored even when there are no circles
    // to paint.
    _temporaryColor = rightPosition ? RightColor : WrongColor;
    if (_circles)
        _circles->PaintNecessaryCircle(partTracker, _temporaryColor);
}

void UVUtils::Made(pose_v1::BodyPart partTracker) {
    if (_circles)
        _circles->MakeTransparentNecessaryCircle(partTracker);
}

void UVUtils::ReturnVisibility() {
    if (_circles)
        _circles->MakeAllCirclesVisible();
}

}  // namespace rope_v2
