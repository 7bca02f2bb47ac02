/*
 * Inside its time window, steers one rope particle towards a moving goal by overwriting its
 * velocity each fixed step; the solver takes the changed value as a drive.
 */
#include "engine/rope/RopePull.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/rope/Rope.h"

namespace engine {

LIMBER_REFLECT_CLASS(RopePull, engine::Behaviour);

void RopePull::Reflect(reflect::Registrar<RopePull>& r) {
    r.Field("rope", &RopePull::rope);
    r.Field("particle", &RopePull::particle);
    r.Field("offset", &RopePull::offset);
    r.Field("startTime", &RopePull::startTime);
    r.Field("duration", &RopePull::duration);
    r.Field("gain", &RopePull::gain);
}

void RopePull::FixedUpdate() {
    // Counted in fixed steps, so a run with the same steps pulls the same.
    elapsed_ += Time::FixedDeltaTime();
    Rope* target = rope.Get();
    pulling_ = false;
    if (!target || !target->IsBuilt() || elapsed_ < startTime || elapsed_ > startTime + duration)
        return;
    // Shortening the rope can deactivate the grabbed particle; the choice is then made again, and
    // offset counts from the new grab position.
    if (grabbed_ < 0 || !target->IsParticleActive(grabbed_)) {
        grabbed_ = particle >= 0 ? particle : target->ActiveParticleCount() / 2;
        if (!target->IsParticleActive(grabbed_))
            return;
        grabbedAt_ = target->ToWorld(Vec3(target->Positions()[static_cast<size_t>(grabbed_)]));
    }
    const float half = std::max(duration * 0.5f, 1e-3f);
    const float t = std::clamp((elapsed_ - startTime) / half, 0.f, 1.f);
    // Smoothstep eases both ends: with duration 2, half a second after startTime gives t = 0.5 and
    // half of offset.
    const Vec3 goal = grabbedAt_ + offset * (t * t * (3 - 2 * t));
    const Vec3 now = target->ToWorld(Vec3(target->Positions()[static_cast<size_t>(grabbed_)]));
    // Subtracting two converted points cancels the parent's translation, leaving a velocity in the
    // rope's space.
    const Vec3 pull = target->FromWorld(now + (goal - now) * gain) - target->FromWorld(now);
    target->Velocities()[static_cast<size_t>(grabbed_)] = Vec4(pull, 0);
    pulling_ = true;
}

}  // namespace engine
