/*
 * Turns elapsed time into an eased value between two ends and feeds it to an animator's float
 * parameter. Start finds the animator and sets the first value; Update adds the frame's time and
 * sets the next one through the same ValueAt.
 */
#include "engine/anim/ParameterSweep.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine::anim {

LIMBER_REFLECT_CLASS(ParameterSweep, engine::Behaviour);

void ParameterSweep::Reflect(reflect::Registrar<ParameterSweep>& r) {
    r.Field("parameter", &ParameterSweep::parameter);
    r.Field("from", &ParameterSweep::from);
    r.Field("to", &ParameterSweep::to);
    r.Field("secondsPerWay", &ParameterSweep::secondsPerWay);
    r.Field("pingPong", &ParameterSweep::pingPong);
}

float ParameterSweep::ValueAt(float elapsed) const {
    // Written as a negation so that NaN, like a zero or negative duration, ends here and does not
    // reach the division.
    if (!(secondsPerWay > 0.f))
        return to;
    float ways = elapsed / secondsPerWay;
    float t = 0.f;
    if (!pingPong) {
        t = std::clamp(ways, 0.f, 1.f);
    } else {
        // With secondsPerWay 2 and elapsed 3, ways is 1.5 and t is 0.5 on the way back; easing
        // keeps 0.5, the midpoint.
        ways = std::fmod(std::max(ways, 0.f), 2.f);
        t = ways <= 1.f ? ways : 2.f - ways;
    }
    // Eased at both ends, so a pose rests a moment before it turns back.
    const float eased = 0.5f - 0.5f * std::cos(t * 3.14159265358979f);
    return from + (to - from) * eased;
}

void ParameterSweep::Start() {
    elapsed_ = 0.f;
    // Found once: the sweep drives the animator that was there at Start.
    animator_ = GetComponentInChildren<Animator>();
    if (Animator* animator = animator_.Get())
        animator->SetFloat(parameter, ValueAt(0.f));
    else
        Log::Warning("ParameterSweep on '{}': no Animator on or below the entity; nothing is swept",
                     GetEntity()->Name());
}

void ParameterSweep::Update() {
    elapsed_ += Time::DeltaTime();
    if (Animator* animator = animator_.Get())
        animator->SetFloat(parameter, ValueAt(elapsed_));
}

}  // namespace engine::anim
