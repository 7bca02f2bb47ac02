/*
 * Binds one marker to the effector whose figure and limb match its reflected `id` and `bodyPart`,
 * then passes state and return point changes on to it. The match is made once, in OnSyncStart, so
 * both keys must be set by then; changing them later does not rebind the marker. After that, a
 * missing effector, circle, collider or particle system turns the calls that need it into no-ops.
 */
#include "pose_v1/MovingPoint.h"

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "framework/utils/EntityUtils.h"
#include "pose_v1/Effector.h"

namespace pose_v1 {

LIMBER_REFLECT_CLASS(MovingPoint, framework::InjectedMono);

void MovingPoint::Reflect(engine::reflect::Registrar<MovingPoint>& r) {
    r.Field("id", &MovingPoint::id);
    r.Field("bodyPart", &MovingPoint::bodyPart);
}

void MovingPoint::OnSyncStart() {
    circle = GetComponent<engine::SpriteRenderer>();
    _particleForWin = GetComponentInChildren<engine::ParticleSystem>();
    effector = nullptr;
    // The first match wins: if two effectors shared a figure and limb, this marker would drive
    // only the earlier one.
    for (Effector* candidate : framework::EntityUtils::Find<Effector>()) {
        if (candidate->girlID == id && candidate->part == bodyPart) {
            effector = candidate;
            break;
        }
    }
    if (!effector)
        engine::Log::Warning(
            "MovingPoint on '{}' finds no effector for {} of figure {}: it is left out of the level",
            GetEntity()->Name(), BodyPartName(bodyPart), id == GirlsID::A1 ? "A1" : "B1");
    // With no circle, `_previousColor` keeps its initial white.
    if (circle)
        _previousColor = circle->color;
}

engine::Vec3 MovingPoint::Position() const {
    return GetTransform().Position();
}

void MovingPoint::ShowNew() {
    if (effector)
        effector->state = EffectorState::Free;
}

void MovingPoint::SetColliderEnabled(bool enabled) {
    if (auto* collider = GetComponent<engine::SphereCollider>())
        collider->SetEnabled(enabled);
}

void MovingPoint::DisableCollider() {
    SetColliderEnabled(false);
}

void MovingPoint::EnableCollider() {
    SetColliderEnabled(true);
}

void MovingPoint::EditInitialPos() {
    if (!effector)
        return;
    effector->initialPosition = Position();
    effector->moving = false;
}

void MovingPoint::FoundNecessaryRadius() {
    if (_particleForWin)
        _particleForWin->Play();
}

void MovingPoint::MakeCirclesTransparent() {
    if (circle)
        circle->color.a = 0.f;
}

}  // namespace pose_v1
