#include "rope_v2/PoseClipHolder.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "rope_v2/ListsContainer.h"
#include "rope_v2/RigidBodiesUtils.h"
#include "rope_v2/RopeAttach.h"

namespace rope_v2 {

LIMBER_REFLECT_CLASS(PoseClipHolder, framework::InjectedMono);

void PoseClipHolder::Reflect(engine::reflect::Registrar<PoseClipHolder>& r) {
    r.Field("figure", &PoseClipHolder::figure);
    r.Field("poses", &PoseClipHolder::poses);
    r.Find("_rbUtils", &PoseClipHolder::_rbUtils);
    r.Find("_lists", &PoseClipHolder::_lists);
    r.Method("HoldPose", &PoseClipHolder::HoldPose);
    r.Method("Release", &PoseClipHolder::Release);
}

void PoseClipHolder::HoldPose(int silhouette) {
    const size_t index = static_cast<size_t>(silhouette - 1);
    if (silhouette < 1 || index >= poses.size() || !poses[index]) {
        engine::Log::Error("PoseClipHolder on '{}' has no pose clip for silhouette {} (it has {})",
                           GetEntity()->Name(), silhouette, poses.size());
        return;
    }
    if (!figure) {
        engine::Log::Error("PoseClipHolder on '{}' has no figure to pose", GetEntity()->Name());
        return;
    }
    _held = poses[index];
    _releasing = false;
}

void PoseClipHolder::Release() {
    _held = nullptr;
    _releasing = _frozen;
}

void PoseClipHolder::Freeze() {
    _rbUtils->FreezeAllRigidBodies();
    _attaches.clear();
    if (!_lists)
        return;
    for (const engine::Ref<RopeAttach>& ref : _lists->RopeAttaches) {
        RopeAttach* attach = ref.Get();
        const engine::Joint* joint = attach ? attach->GetComponent<engine::Joint>() : nullptr;
        const engine::Rigidbody* limb = joint ? joint->ConnectedBody() : nullptr;
        if (!limb)
            continue;
        if (engine::Rigidbody* body = attach->Body()) {
            body->SetIsKinematic(true);
            body->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
        }
        _attaches.push_back({engine::Ref<engine::Transform>(&attach->GetTransform()),
                             engine::Ref<engine::Transform>(&limb->GetTransform()),
                             limb->GetTransform().InverseTransformPoint(attach->GetTransform().Position())});
    }
}

void PoseClipHolder::Update() {
    if (_releasing) {
        if (_rbUtils) {
            _rbUtils->UnFreezeAllRigidBodies();
            _rbUtils->UnFreezeRopeAttaches();
        }
        _attaches.clear();
        _frozen = _releasing = false;
    }
    if (!_held || !figure)
        return;
    if (!_frozen) {
        if (!_rbUtils) {
            engine::Log::Error("PoseClipHolder on '{}' finds no RigidBodiesUtils to freeze the figure with",
                               GetEntity()->Name());
            _held = nullptr;
            return;
        }
        Freeze();
        _frozen = true;
    }
    _held->SampleAnimation(figure->GetTransform(), 0.f);
    for (const HeldAttach& held : _attaches)
        if (held.attach && held.limb)
            held.attach->SetPosition(held.limb->TransformPoint(held.onLimb));
}

}  // namespace rope_v2
