#include "engine/ik/FullBodyIK.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/ik/IkSystem.h"
#include "engine/ik/TwoBoneIk.h"

namespace engine::ik {

LIMBER_REFLECT_STRUCT(IkLimb);
LIMBER_REFLECT_CLASS(FullBodyIK, engine::Behaviour);

void IkLimb::Reflect(reflect::Registrar<IkLimb>& r) {
    r.Field("end", &IkLimb::end);
    r.Field("goal", &IkLimb::goal);
    r.Field("weight", &IkLimb::weight);
    r.Field("bendHint", &IkLimb::bendHint);
    r.Field("hint", &IkLimb::hint);
}

void FullBodyIK::Reflect(reflect::Registrar<FullBodyIK>& r) {
    r.Field("leftArm", &FullBodyIK::leftArm);
    r.Field("rightArm", &FullBodyIK::rightArm);
    r.Field("leftLeg", &FullBodyIK::leftLeg);
    r.Field("rightLeg", &FullBodyIK::rightLeg);
    r.Field("body", &FullBodyIK::body);
    r.Field("bodyFollow", &FullBodyIK::bodyFollow);
    r.Field("bodyMaxOffset", &FullBodyIK::bodyMaxOffset);
    r.Field("bodySmoothing", &FullBodyIK::bodySmoothing);
    r.Button("Capture rest pose", &FullBodyIK::Bind);
}

namespace {

constexpr float kTinyLength = 1e-6f;
// The body's approach per solve is capped at this share of the remaining
// way. With up to four limbs pulling, each at most as hard as the offset
// itself, the capped step never overshoots its fixed point, so the body
// settles without ringing even at long frames.
constexpr float kMaxBodyStep = 0.25f;

Vec3 UnitOr(const Vec3& v, const Vec3& fallback) {
    const float length = glm::length(v);
    return length > kTinyLength ? v / length : fallback;
}

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

Quat ParentRotation(const Transform& t) {
    return t.Parent() ? t.Parent()->Rotation() : math::Identity;
}

}  // namespace

FullBodyIK::~FullBodyIK() {
    // OnDisable normally leaves first; this covers a component torn down
    // without it, so the system never keeps a dangling solver.
    if (system_)
        system_->Remove(this);
}

IkLimb& FullBodyIK::Limb(BodyPart part) {
    return *Limbs()[static_cast<size_t>(part)];
}

const IkLimb& FullBodyIK::Limb(BodyPart part) const {
    return const_cast<FullBodyIK*>(this)->Limb(part);
}

std::array<IkLimb*, kBodyPartCount> FullBodyIK::Limbs() {
    return {&leftArm, &rightArm, &leftLeg, &rightLeg};
}

bool FullBodyIK::HasChain(BodyPart part) const {
    return chains_[static_cast<size_t>(part)].usable;
}

void FullBodyIK::OnEnable() {
    if (!bound_)
        Bind();
    IkSystem::Current().Add(this);
}

void FullBodyIK::OnDisable() {
    if (system_)
        system_->Remove(this);
}

Vec3 FullBodyIK::BendHintWorld(const IkLimb& limb, const Vec3& root) const {
    if (Entity* hint = limb.hint.Get())
        return hint->GetTransform().Position() - root;
    return GetTransform().TransformDirection(limb.bendHint);
}

FullBodyIK::Chain FullBodyIK::BindChain(const IkLimb& limb, BodyPart part) const {
    Chain chain;
    if (limb.end.empty())
        return chain;  // a limb left unwired is simply not solved
    static const char* const kNames[] = {"leftArm", "rightArm", "leftLeg", "rightLeg"};
    const char* name = kNames[static_cast<size_t>(part)];
    Transform* end = GetTransform().Find(limb.end);
    Transform* lower = end ? end->Parent() : nullptr;
    Transform* upper = lower ? lower->Parent() : nullptr;
    // The upper bone must lie below this entity: the chain may not swing the
    // figure's own root.
    if (!upper || upper == &GetTransform() || !upper->IsChildOf(&GetTransform())) {
        Log::Warning("FullBodyIK on '{}': {} has no two-bone chain ending at '{}'; the limb is not solved",
                     GetEntity()->Name(), name, limb.end);
        return chain;
    }
    const Vec3 a = upper->Position(), b = lower->Position(), c = end->Position();
    chain.upperLength = glm::length(b - a);
    chain.lowerLength = glm::length(c - b);
    if (!(chain.upperLength + chain.lowerLength > kTinyLength)) {
        Log::Warning("FullBodyIK on '{}': {} ending at '{}' has no length; the limb is not solved",
                     GetEntity()->Name(), name, limb.end);
        return chain;
    }
    chain.upper = Ref<Transform>(upper);
    chain.lower = Ref<Transform>(lower);
    chain.end = Ref<Transform>(end);
    chain.restUpper = upper->LocalRotation();
    chain.restLower = lower->LocalRotation();

    const Quat upperRotation = upper->Rotation(), lowerRotation = lower->Rotation();
    const Vec3 upperWorld =
        chain.upperLength > kTinyLength ? (b - a) / chain.upperLength : UnitOr(c - a, math::Down);
    const Vec3 lowerWorld = chain.lowerLength > kTinyLength ? (c - b) / chain.lowerLength : upperWorld;
    chain.upperDirection = glm::inverse(upperRotation) * upperWorld;
    chain.lowerDirection = glm::inverse(lowerRotation) * lowerWorld;
    const Vec3 limbWorld = UnitOr(c - a, upperWorld);
    const Vec3 bend = PerpendicularTowards(limbWorld, BendHintWorld(limb, a), limbWorld);
    chain.hinge = glm::inverse(upperRotation) * glm::normalize(glm::cross(limbWorld, bend));
    chain.usable = true;
    return chain;
}

void FullBodyIK::Bind() {
    const auto limbs = Limbs();
    for (int i = 0; i < kBodyPartCount; ++i)
        chains_[i] = BindChain(*limbs[i], static_cast<BodyPart>(i));
    body_ = Ref<Transform>();
    if (!body.empty()) {
        Transform* found = GetTransform().Find(body);
        if (found) {
            body_ = Ref<Transform>(found);
            restBodyLocal_ = found->LocalPosition();
        } else {
            Log::Warning("FullBodyIK on '{}': no body bone '{}'; the body does not follow",
                         GetEntity()->Name(), body);
        }
    }
    bodyOffset_ = Vec3{0, 0, 0};
    bound_ = true;
}

bool FullBodyIK::Active(const IkLimb& limb, const Chain& chain) const {
    if (!chain.usable || !(limb.weight > 0.f) || !chain.upper || !chain.lower)
        return false;
    const Entity* goal = limb.goal.Get();
    return goal && Finite(goal->GetTransform().Position());
}

void FullBodyIK::Solve(float dt) {
    if (!bound_)
        Bind();
    FollowWithBody(dt);
    const auto limbs = Limbs();
    for (int i = 0; i < kBodyPartCount; ++i) {
        if (Active(*limbs[i], chains_[i]))
            SolveLimb(*limbs[i], chains_[i]);
    }
}

void FullBodyIK::FollowWithBody(float dt) {
    Transform* bone = body_.Get();
    const float follow = std::clamp(bodyFollow, 0.f, 1.f);
    if (!bone || (follow <= 0.f && bodyOffset_ == Vec3{0, 0, 0}))
        return;
    const Vec3 rest = bone->Parent() ? bone->Parent()->TransformPoint(restBodyLocal_) : restBodyLocal_;
    // From the offset left last frame: the limbs' roots stand where that
    // offset put them, so the gaps below already count what it closed.
    bone->SetPosition(rest + bodyOffset_);

    Vec3 gap{0, 0, 0};
    const auto limbs = Limbs();
    for (int i = 0; i < kBodyPartCount; ++i) {
        const IkLimb& limb = *limbs[i];
        const Chain& chain = chains_[i];
        if (!Active(limb, chain))
            continue;
        const Vec3 toGoal = limb.goal->GetTransform().Position() - chain.upper->Position();
        const float distance = glm::length(toGoal);
        const float reach = chain.upperLength + chain.lowerLength;
        if (distance > reach)
            gap += std::min(limb.weight, 1.f) * toGoal * (1.f - reach / distance);
    }
    // Each solve moves the offset part of the way to where following would
    // put it; limbs whose goals the move would pull out of reach (planted
    // feet) pull back through their own gaps, so the body settles where the
    // pulls balance, within bodyMaxOffset of rest.
    const Vec3 wanted = follow * (bodyOffset_ + gap);
    float step = 0.f;
    if (dt > 0.f)
        step = bodySmoothing > 0.f ? 1.f - std::exp(-dt / bodySmoothing) : 1.f;
    step = std::min(step, kMaxBodyStep);
    bodyOffset_ =
        math::ClampMagnitude(bodyOffset_ + step * (wanted - bodyOffset_), std::max(bodyMaxOffset, 0.f));
    if (follow <= 0.f && glm::length(bodyOffset_) < kTinyLength)
        bodyOffset_ = Vec3{0, 0, 0};
    bone->SetPosition(rest + bodyOffset_);
}

void FullBodyIK::SolveLimb(const IkLimb& limb, const Chain& chain) const {
    Transform& upper = *chain.upper;
    Transform& lower = *chain.lower;
    const Quat parent = ParentRotation(upper);
    const Vec3 root = upper.Position();

    // The rest pose under the parent as it stands now: the solve never reads
    // the limb's own current rotations, so it cannot drift.
    const Quat upperRest = parent * chain.restUpper;
    const Vec3 upperRestDirection = upperRest * chain.upperDirection;
    const Vec3 restLimb = UnitOr(upperRest * (chain.upperLength * chain.upperDirection +
                                              chain.restLower * (chain.lowerLength * chain.lowerDirection)),
                                 upperRestDirection);

    TwoBoneInput in;
    in.root = root;
    in.upperLength = chain.upperLength;
    in.lowerLength = chain.lowerLength;
    in.goal = limb.goal->GetTransform().Position();
    in.bendHint = BendHintWorld(limb, root);
    in.restDirection = restLimb;
    const TwoBonePose pose = SolveTwoBone(in);

    const Vec3 upperTo =
        chain.upperLength > kTinyLength ? (pose.middle - root) / chain.upperLength : pose.direction;
    const Quat upperSolved =
        AlignFrames(upperRestDirection, upperRest * chain.hinge, upperTo, pose.hinge) * upperRest;
    const Quat lowerRest = upperSolved * chain.restLower;
    const Vec3 lowerTo =
        chain.lowerLength > kTinyLength ? (pose.end - pose.middle) / chain.lowerLength : upperTo;
    const Quat lowerSolved =
        AlignFrames(lowerRest * chain.lowerDirection, pose.hinge, lowerTo, pose.hinge) * lowerRest;

    Quat upperLocal = glm::inverse(parent) * upperSolved;
    Quat lowerLocal = glm::inverse(upperSolved) * lowerSolved;
    if (limb.weight < 1.f) {
        upperLocal = math::Slerp(chain.restUpper, upperLocal, limb.weight);
        lowerLocal = math::Slerp(chain.restLower, lowerLocal, limb.weight);
    }
    upper.SetLocalRotation(upperLocal);
    lower.SetLocalRotation(lowerLocal);
}

}  // namespace engine::ik
