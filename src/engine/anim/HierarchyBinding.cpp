/*
 * Resolves the paths in a set of clips to transforms below a root, then samples, mixes and writes
 * poses through flat tables. Bind fills targets_ with one entry per distinct path it found and
 * curves_ with one slot per clip, target and property; Sample walks one clip's rows in that order.
 * Pose vectors run parallel to targets_, so entry t means the same bone in Sample, Blend and
 * Apply. The owner calls Bind first, samples into buffers of that size, blends them if needed and
 * hands the result to Apply.
 */
#include "engine/anim/HierarchyBinding.h"

#include <string>

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace engine::anim {
namespace {

// The ranges rest on CurveProperty declaring positions first, then rotations, then scales; the
// returned bits are those of HierarchyBinding::Channel. RotationW fails the first test, passes the
// second and gives 2, which is kRotation.
uint8_t ChannelOf(CurveProperty p) {
    if (p <= CurveProperty::PositionZ)
        return 1;
    if (p <= CurveProperty::RotationW)
        return 2;
    if (p <= CurveProperty::ScaleZ)
        return 4;
    return 8;
}

BonePose PoseOf(const Transform& t) {
    return BonePose{t.LocalPosition(), t.LocalRotation(), t.LocalScale(), t.GetEntity()->ActiveSelf()};
}

}  // namespace

// With no rest poses kept from before, the pose the bones have at this call becomes their rest
// pose.
void HierarchyBinding::Bind(Transform& root, std::span<const AnimationClip* const> clips) {
    RestPoses rest;
    Bind(root, clips, rest);
}

void HierarchyBinding::Bind(Transform& root, std::span<const AnimationClip* const> clips, RestPoses& rest) {
    targets_.clear();
    curves_.clear();
    clipCount_ = clips.size();
    // Targets first, in the order the clips name them, so that every clip's
    // table row lines up with one target list.
    std::unordered_map<std::string, int> byPath;
    std::unordered_map<std::string, bool> missing;
    for (const AnimationClip* clip : clips) {
        if (!clip)
            continue;
        for (const ClipCurve& c : clip->Curves()) {
            if (byPath.count(c.path))
                continue;
            Transform* t = c.path.empty() ? &root : root.Find(c.path);
            if (!t) {
                // One warning covers a path however many curves or clips name it: the x, y and z
                // curves of one missing bone share a path.
                if (!missing[c.path]) {
                    missing[c.path] = true;
                    Log::Warning("Animation clip '{}': no transform '{}' below '{}'; its curves are skipped",
                                 clip->Name(), c.path, root.GetEntity()->Name());
                }
                continue;
            }
            auto known = rest.find(t->GetEntity()->InstanceId());
            if (known == rest.end())
                known = rest.emplace(t->GetEntity()->InstanceId(), PoseOf(*t)).first;
            byPath.emplace(c.path, static_cast<int>(targets_.size()));
            targets_.push_back(Target{Ref<Transform>(t), known->second, 0});
        }
    }
    const size_t targetCount = targets_.size();
    // Slots start null, so a null clip or a channel without a curve falls back to rest in Sample.
    // With 2 clips and 3 targets, clip 1 and target 2 use row 1 * 3 + 2 = 5, the last of the 6
    // rows.
    curves_.assign(clipCount_ * targetCount * kCurvePropertyCount, nullptr);
    for (size_t ci = 0; ci < clipCount_; ++ci) {
        if (!clips[ci])
            continue;
        for (const ClipCurve& c : clips[ci]->Curves()) {
            const auto found = byPath.find(c.path);
            if (found == byPath.end())
                continue;
            const size_t target = static_cast<size_t>(found->second);
            curves_[(ci * targetCount + target) * kCurvePropertyCount + static_cast<size_t>(c.property)] =
                &c.curve;
            targets_[target].channels |= ChannelOf(c.property);
        }
    }
    for (auto& buffer : scratch_)
        buffer.assign(targetCount, BonePose{});
}

void HierarchyBinding::Sample(size_t clip, float time, std::vector<BonePose>& out) const {
    const size_t targetCount = targets_.size();
    const AnimationCurve* const* row = curves_.data() + clip * targetCount * kCurvePropertyCount;
    for (size_t t = 0; t < targetCount; ++t, row += kCurvePropertyCount) {
        const BonePose& rest = targets_[t].rest;
        auto value = [&](CurveProperty p, float fallback) {
            const AnimationCurve* c = row[static_cast<size_t>(p)];
            return c ? c->Evaluate(time) : fallback;
        };
        BonePose& pose = out[t];
        pose.position = {value(CurveProperty::PositionX, rest.position.x),
                         value(CurveProperty::PositionY, rest.position.y),
                         value(CurveProperty::PositionZ, rest.position.z)};
        // The four components are evaluated apart, so between keys they need not form a unit
        // quaternion; the division by length below restores that.
        const Quat q{value(CurveProperty::RotationW, rest.rotation.w),
                     value(CurveProperty::RotationX, rest.rotation.x),
                     value(CurveProperty::RotationY, rest.rotation.y),
                     value(CurveProperty::RotationZ, rest.rotation.z)};
        const float length = glm::length(q);
        // A degenerate key (all components near zero) has no direction; the
        // rest rotation stands in rather than a NaN pose.
        pose.rotation = length > 1e-6f ? q / length : rest.rotation;
        pose.scale = {value(CurveProperty::ScaleX, rest.scale.x), value(CurveProperty::ScaleY, rest.scale.y),
                      value(CurveProperty::ScaleZ, rest.scale.z)};
        const AnimationCurve* active = row[static_cast<size_t>(CurveProperty::Active)];
        // The flag is a float curve read against a threshold: 1 is on, and 0.5 itself is still
        // off.
        pose.active = active ? active->Evaluate(time) > 0.5f : rest.active;
    }
}

void HierarchyBinding::Blend(const std::vector<BonePose>& a, const std::vector<BonePose>& b, float w,
                             std::vector<BonePose>& out) {
    for (size_t t = 0; t < out.size(); ++t) {
        const BonePose& pa = a[t];
        const BonePose& pb = b[t];
        BonePose& po = out[t];
        po.position = pa.position + (pb.position - pa.position) * w;
        po.scale = pa.scale + (pb.scale - pa.scale) * w;
        // q and -q are the same rotation. When the dot product is negative, mixing the two as they
        // stand would turn the long way round, and exact opposites would cancel to zero halfway
        // and leave nothing to normalise.
        const Quat qb = glm::dot(pa.rotation, pb.rotation) < 0.f ? -pb.rotation : pb.rotation;
        po.rotation = glm::normalize(pa.rotation * (1.f - w) + qb * w);
        po.active = w < 0.5f ? pa.active : pb.active;
    }
}

void HierarchyBinding::Apply(const std::vector<BonePose>& pose) const {
    for (size_t t = 0; t < targets_.size(); ++t) {
        const Target& target = targets_[t];
        Transform* transform = target.transform.Get();
        if (!transform)
            continue;
        const BonePose& p = pose[t];
        // The bits are gathered over the bound clips together, so a channel is written even while
        // the clip being played has no curve for it; it then gets the rest value.
        if (target.channels & kPosition)
            transform->SetLocalPosition(p.position);
        if (target.channels & kRotation)
            transform->SetLocalRotation(p.rotation);
        if (target.channels & kScale)
            transform->SetLocalScale(p.scale);
        if (target.channels & kActive)
            transform->GetEntity()->SetActive(p.active);
    }
}

}  // namespace engine::anim
