#pragma once
// A limb's target marker: it rides with the limb's effector, carries the
// sphere collider the touch ray hits and the circle sprite that turns green
// while the limb is within reach of its target. One per limb and figure.
//
// `effector`, `circle` and the win particles are looked up in the start-up
// step; a marker whose start-up found no effector is skipped by the pose
// checker and drags nothing.
#include "engine/core/Math.h"
#include "framework/di/InjectedMono.h"
#include "pose_v1/BodyPart.h"
#include "pose_v1/GirlsID.h"

namespace engine {
class ParticleSystem;
class SpriteRenderer;
}  // namespace engine

namespace pose_v1 {

class Effector;

class MovingPoint : public framework::InjectedMono {
  public:
    GirlsID id = GirlsID::A1;
    engine::Ref<Effector> effector;
    engine::Ref<engine::SpriteRenderer> circle;
    BodyPart bodyPart = BodyPart::LeftArm;

    // The effector is Free again (a new silhouette).
    void ShowNew();
    void DisableCollider();
    void EnableCollider();
    // The effector's return point becomes where this marker stands now, and
    // it may snap again.
    void EditInitialPos();
    // Plays the win particles, if the marker has any.
    void FoundNecessaryRadius();
    // Alpha 0, colour kept.
    void MakeCirclesTransparent();

    engine::Vec3 Position() const;
    // The circle's colour at start-up.
    engine::Color PreviousColor() const { return _previousColor; }

    static void Reflect(engine::reflect::Registrar<MovingPoint>& r);

  protected:
    void OnSyncStart() override;

  private:
    void SetColliderEnabled(bool enabled);

    engine::Ref<engine::ParticleSystem> _particleForWin;
    engine::Color _previousColor = engine::Color::White();
};

}  // namespace pose_v1
