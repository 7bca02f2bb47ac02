#pragma once
// A scripted pull on one particle of a rope, as a pointer drag would do it:
// from `startTime` (seconds of game time since the component started) for
// `duration` seconds, every fixed step the particle's velocity is set
// towards a target that moves from where the particle was grabbed to
// grabbed + `offset` over the first half and stays there; then it lets go.
// Demos and tests use it to move a hanging figure the way a player would.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/reflect/Reflect.h"

namespace engine {

class Rope;

class RopePull final : public Behaviour {
  public:
    Ref<Rope> rope;
    int particle = -1;        // -1: the middle active particle
    Vec3 offset{0.5f, 0, 0};  // world space
    float startTime = 1.f;
    float duration = 2.f;
    float gain = 8.f;  // per second: velocity = gain * (target - position)

    bool IsPulling() const { return pulling_; }

    static void Reflect(reflect::Registrar<RopePull>& r);

  protected:
    void FixedUpdate() override;

  private:
    float elapsed_ = 0;
    bool pulling_ = false;
    int grabbed_ = -1;
    Vec3 grabbedAt_{0};
};

}  // namespace engine
