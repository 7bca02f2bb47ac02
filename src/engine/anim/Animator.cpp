/*
 * Turns a controller's current state into a pose on the entity's hierarchy, in three steps per
 * evaluation: follow the controller, rebuild the binding if it went stale, then sample and apply.
 * Methods that depend on the controller's layout call SyncController() first, because the
 * controller field can change without going through the setter. Changes of state or controller
 * only set needsBind_; the lookup itself waits for the next Evaluate(). Parameter values live
 * here, per animator, while the layout and clips belong to the controller.
 */
#include "engine/anim/Animator.h"

#include <algorithm>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace engine::anim {

LIMBER_REFLECT_CLASS(Animator, engine::Behaviour);

void Animator::Reflect(reflect::Registrar<Animator>& r) {
    r.Field("controller", &Animator::controller_);
    r.Field("speed", &Animator::speed_);
}

Animator::Animator() = default;

Animator::~Animator() {
    if (system_)
        system_->Remove(*this);
}

void Animator::OnEnable() {
    AnimatorSystem::Current().Add(*this);
}

void Animator::OnDisable() {
    if (system_)
        system_->Remove(*this);
}

void Animator::SetRuntimeController(RuntimeAnimatorController* controller) {
    controller_ = Ref<RuntimeAnimatorController>(controller);
    // Syncing at once matters to StateTime(), which does not sync itself and would otherwise still
    // report the old controller's time.
    SyncController();
}

void Animator::SyncController() {
    const RuntimeAnimatorController* controller = controller_.Get();
    const AnimatorController* layout = controller ? controller->Layout() : nullptr;
    // The layout is compared as well as the controller, since an override controller can be given
    // another base while its own pointer stays the same.
    if (controller == synced_ && layout == syncedLayout_)
        return;
    synced_ = controller;
    syncedLayout_ = layout;
    parameters_.clear();
    warnedIds_.clear();
    if (layout) {
        for (const AnimatorParameter& p : layout->Parameters())
            parameters_.push_back(Parameter{StringToHash(p.name), p.defaultValue});
    }
    stateIndex_ = 0;
    stateTime_ = 0.f;
    needsBind_ = true;
}

// Syncs before the search, so a value set right after a controller change lands in the new list
// and is not wiped by a later sync. The pointer is good only until parameters_ is next rebuilt.
Animator::Parameter* Animator::FindParameter(int id) {
    SyncController();
    for (Parameter& p : parameters_) {
        if (p.id == id)
            return &p;
    }
    return nullptr;
}

void Animator::WarnMissingParameter(int id) {
    if (std::find(warnedIds_.begin(), warnedIds_.end(), id) != warnedIds_.end())
        return;
    warnedIds_.push_back(id);
    const RuntimeAnimatorController* controller = controller_.Get();
    Log::Warning("Animator on '{}': {} has no parameter with id {}", GetEntity() ? GetEntity()->Name() : "",
                 controller ? "controller '" + controller->Name() + "'" : std::string("no controller"), id);
}

void Animator::SetFloat(int id, float value) {
    if (Parameter* p = FindParameter(id)) {
        p->value = value;
        return;
    }
    WarnMissingParameter(id);
}

float Animator::GetFloat(int id) {
    if (const Parameter* p = FindParameter(id))
        return p->value;
    WarnMissingParameter(id);
    return 0.f;
}

bool Animator::HasParameter(int id) {
    return FindParameter(id) != nullptr;
}

const AnimatorState* Animator::CurrentState() const {
    // A layout may have no states at all, in which case index 0 is already out of range and
    // nothing plays.
    if (!syncedLayout_ || stateIndex_ >= syncedLayout_->States().size())
        return nullptr;
    return &syncedLayout_->States()[stateIndex_];
}

bool Animator::Play(std::string_view state, float time) {
    // Must come before the search: a sync left for later would put the animator back to state 0
    // and time 0, undoing this call.
    SyncController();
    if (syncedLayout_) {
        const auto& states = syncedLayout_->States();
        for (size_t i = 0; i < states.size(); ++i) {
            if (states[i].name == state) {
                // Replaying the current state only moves its time; the clips are the same, so the
                // binding is kept.
                if (i != stateIndex_)
                    needsBind_ = true;
                stateIndex_ = i;
                stateTime_ = time;
                return true;
            }
        }
    }
    Log::Warning("Animator on '{}': no state '{}' to play", GetEntity() ? GetEntity()->Name() : "", state);
    return false;
}

std::string Animator::CurrentStateName() {
    SyncController();
    const AnimatorState* state = CurrentState();
    return state ? state->name : std::string();
}

void Animator::Rebind() {
    // With the stored rest poses gone, the next Bind() starts from an empty set instead of reusing
    // poses taken earlier.
    restPoses_.clear();
    needsBind_ = true;
}

// Compares the revisions noted by Bind() with the present ones, for the controller and for each
// bound clip.
bool Animator::BindingStale() const {
    if (needsBind_ || (synced_ && synced_->Revision() != boundRevision_))
        return true;
    for (const BoundClip& b : boundClips_) {
        const AnimationClip* clip = b.clip.Get();
        // For a ref that reports WasBound(), a null Get() means the clip has gone since, which
        // calls for a new binding just as a changed revision does.
        if (b.clip.WasBound() && (!clip || clip->Revision() != b.revision))
            return true;
    }
    return false;
}

void Animator::Bind() {
    needsBind_ = false;
    boundRevision_ = synced_ ? synced_->Revision() : 0;
    boundClips_.clear();
    thresholds_.clear();
    blendParameter_ = -1;
    std::vector<const AnimationClip*> clips;
    const AnimatorState* state = CurrentState();
    if (state) {
        // Null clips are pushed too. This keeps one index valid across clips, boundClips_ and, for
        // a blend tree, thresholds_, and Evaluate() passes that index to the binding as the
        // motion.
        auto add = [&](AnimationClip* original) {
            // The revision stored below is that of the resolved clip, the one really played, so
            // edits to a replacement are noticed.
            AnimationClip* clip = synced_->Resolve(original);
            clips.push_back(clip);
            boundClips_.push_back(BoundClip{Ref<AnimationClip>(clip), clip ? clip->Revision() : 0});
        };
        if (state->IsBlendTree()) {
            for (const BlendMotion& m : state->motions) {
                add(m.clip);
                thresholds_.push_back(m.threshold);
            }
            const int id = StringToHash(state->blendParameter);
            for (size_t i = 0; i < parameters_.size(); ++i) {
                if (parameters_[i].id == id)
                    blendParameter_ = static_cast<int>(i);
            }
            if (blendParameter_ < 0)
                Log::Error(
                    "Animator on '{}': state '{}' of controller '{}' blends by '{}', which is not one of "
                    "its parameters; the first motion plays",
                    GetEntity()->Name(), state->name, synced_->Name(), state->blendParameter);
        } else {
            add(state->clip);
        }
    }
    binding_.Bind(GetEntity()->GetTransform(), clips, restPoses_);
}

// The order is fixed: syncing may request a binding, binding fills boundClips_ and thresholds_,
// and the sampling below reads both.
void Animator::Evaluate(float deltaTime) {
    if (!GetEntity())
        return;
    SyncController();
    if (BindingStale())
        Bind();
    const AnimatorState* state = CurrentState();
    if (!state || boundClips_.empty())
        return;
    // The time accumulates unwrapped, and a negative speed runs it backwards; WrapTime() maps it
    // for each clip separately when sampling.
    stateTime_ += deltaTime * speed_ * state->speed;

    auto sample = [&](size_t motion, std::vector<BonePose>& out) {
        const AnimationClip* clip = boundClips_[motion].clip.Get();
        binding_.Sample(motion, clip ? clip->WrapTime(stateTime_) : 0.f, out);
    };
    std::vector<BonePose>& first = binding_.Scratch(0);
    // Bind() fills thresholds_ for blend trees only, so an empty list means a single clip at
    // motion 0.
    if (thresholds_.empty()) {
        sample(0, first);
        binding_.Apply(first);
        return;
    }
    // Without a matching parameter the first threshold stands in as the value, which leaves i and
    // weight at 0 and plays the first motion.
    const float value =
        blendParameter_ >= 0 ? parameters_[static_cast<size_t>(blendParameter_)].value : thresholds_.front();
    // Outside the thresholds the end motion stands alone; inside, the two
    // around the value blend by where it lies between them.
    const size_t last = thresholds_.size() - 1;
    // With thresholds 0, 1 and 3, a value of 2 gives i = 1 and weight 0.5, a value of 1 gives i =
    // 0 and weight 1, and a value of 3 or more gives i = 2 and weight 0.
    size_t i = 0;
    float weight = 0.f;
    if (value >= thresholds_[last]) {
        i = last;
    } else if (value > thresholds_[0]) {
        // Stops before running off the end because the value is below the last threshold. On exit
        // it lies above thresholds_[i] and not above thresholds_[i + 1], so the divisor below is
        // positive.
        while (value > thresholds_[i + 1])
            ++i;
        weight = (value - thresholds_[i]) / (thresholds_[i + 1] - thresholds_[i]);
    }
    // A weight of exactly 1 occurs when the value sits on an inner threshold; the upper motion
    // then plays alone, and the second sampling and the blend are skipped.
    if (weight <= 0.f || weight >= 1.f) {
        sample(weight >= 1.f ? i + 1 : i, first);
        binding_.Apply(first);
        return;
    }
    std::vector<BonePose>& second = binding_.Scratch(1);
    std::vector<BonePose>& blended = binding_.Scratch(2);
    sample(i, first);
    sample(i + 1, second);
    HierarchyBinding::Blend(first, second, weight, blended);
    binding_.Apply(blended);
}

}  // namespace engine::anim
