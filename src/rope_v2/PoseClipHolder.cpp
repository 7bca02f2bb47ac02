/*
 * Freezes the figure and holds it in a chosen clip until released. HoldPose and Release only set
 * flags and the wanted clip; Update does the work, undoing a finished hold first, then freezing
 * once at the start of a new one. Each later frame puts the figure back at the hang, samples the
 * clip, places the attaches on their limbs and raises everything by the lift the ropes call for.
 * The offsets and rope data gathered by Freeze serve all those frames.
 */
#include "rope_v2/PoseClipHolder.h"

#include <cmath>
#include <limits>

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/rope/Rope.h"
#include "rope_v2/ListsContainer.h"
#include "rope_v2/RigidBodiesUtils.h"
#include "rope_v2/RopeAttach.h"

namespace rope_v2 {

LIMBER_REFLECT_CLASS(PoseClipHolder, framework::InjectedMono);

void PoseClipHolder::Reflect(engine::reflect::Registrar<PoseClipHolder>& r) {
    r.Field("figure", &PoseClipHolder::figure);
    r.Field("poses", &PoseClipHolder::poses);
    r.Field("reachMargin", &PoseClipHolder::reachMargin);
    r.Find("_rbUtils", &PoseClipHolder::_rbUtils);
    r.Find("_lists", &PoseClipHolder::_lists);
    r.Method("HoldPose", &PoseClipHolder::HoldPose);
    r.Method("Release", &PoseClipHolder::Release);
}

void PoseClipHolder::HoldPose(int silhouette) {
    const size_t index = static_cast<size_t>(silhouette - 1);
    // Silhouette 1 is poses[0]. For 0 the subtraction gives -1, which becomes a huge size_t, and
    // the first test already refuses it.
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
    // A hold asked for before the next Update cancels a pending release. The figure then stays
    // frozen, and the new pose uses the hang and limb offsets already stored.
    _releasing = false;
    _reported = false;
}

void PoseClipHolder::Release() {
    _held = nullptr;
    // A hold released before any Update froze the figure leaves nothing to undo.
    _releasing = _frozen;
}

// Needs _rbUtils, which Update checks before calling. It must run before the clip is sampled,
// while attaches and limbs still stand as the joints hold them.
void PoseClipHolder::Freeze() {
    _rbUtils->FreezeAllRigidBodies();
    _attaches.clear();
    if (!_lists)
        return;
    for (const engine::Ref<RopeAttach>& ref : _lists->RopeAttaches) {
        RopeAttach* attach = ref.Get();
        const engine::Joint* joint = attach ? attach->GetComponent<engine::Joint>() : nullptr;
        const engine::Rigidbody* limb = joint ? joint->ConnectedBody() : nullptr;
        // An attach with no joint, or with a joint connected to no body, has no limb to follow and
        // is left out of the hold.
        if (!limb)
            continue;
        if (engine::Rigidbody* body = attach->Body()) {
            body->SetIsKinematic(true);
            body->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
        }
        HeldAttach held{engine::Ref<engine::Transform>(&attach->GetTransform()),
                        engine::Ref<engine::Transform>(&limb->GetTransform()),
                        limb->GetTransform().InverseTransformPoint(attach->GetTransform().Position())};
        // The rope that holds this attach, and where its other end is.
        std::vector<engine::Component*> ropes;
        GetEntity()->GetScene()->CollectActive(engine::Entity::IsA<engine::Rope>(), ropes);
        for (engine::Component* c : ropes) {
            const auto* rope = static_cast<const engine::Rope*>(c);
            const bool atEnd = rope->endAttachment.Get() == attach->GetEntity();
            const bool atStart = rope->startAttachment.Get() == attach->GetEntity();
            // The top is the end opposite this attach. If the attach is at the rope's end, the top
            // is the start attachment, and startPoint is turned from that entity's space into
            // world space below.
            const engine::Entity* top = atEnd ? rope->startAttachment.Get() : rope->endAttachment.Get();
            if (!(atEnd || atStart) || !top)
                continue;
            held.ropeTop = top->GetTransform().TransformPoint(atEnd ? rope->startPoint : rope->endPoint);
            // A built rope reports its current rest length; one not built yet gives the value set
            // on it. The first matching rope is used.
            held.ropeLength = rope->IsBuilt() ? rope->RestLength() : rope->restLength;
            break;
        }
        _attaches.push_back(held);
    }
    _hang = figure->GetTransform().Position();
}

void PoseClipHolder::PlaceAttaches() {
    for (const HeldAttach& held : _attaches)
        if (held.attach && held.limb)
            held.attach->SetPosition(held.limb->TransformPoint(held.onLimb));
}

float PoseClipHolder::LiftToReach(const engine::Vec2& offset, float reach) {
    // (x, y + h) within `reach`: h from -y - sqrt(r^2 - x^2) on.
    const float room = reach * reach - offset.x * offset.x;
    // The negated test also catches a NaN reach. Room below zero means the point is further to the
    // side than the reach, which no vertical shift can mend.
    if (!(reach > 0) || room < 0)
        return std::numeric_limits<float>::quiet_NaN();
    // For offset (3, -6) and reach 5, room is 16 and the lift is 6 - 4 = 2: the point comes to (3,
    // -4), exactly 5 from the top.
    return -offset.y - std::sqrt(room);
}

float PoseClipHolder::LiftForReach() {
    // Starting at 0 means the pose is never lowered. The largest need over the attaches wins,
    // since each limb needs at least its own lift.
    float lift = 0.f;
    bool reachable = true;
    float highest = std::numeric_limits<float>::infinity();  // a lift beyond this loses some limb
    for (const HeldAttach& held : _attaches) {
        if (!held.attach || held.ropeLength <= 0)
            continue;
        const engine::Vec3 d = held.attach->Position() - held.ropeTop;
        const float reach = held.ropeLength - reachMargin;
        const float need = LiftToReach({d.x, d.y}, reach);
        if (std::isnan(need)) {
            reachable = false;
            // The lift that comes nearest: level with the rope's top.
            lift = std::max(lift, -d.y);
            continue;
        }
        lift = std::max(lift, need);
        // The upper limit for this limb: with offset (3, -6) and reach 5 it is 6 + 4 = 10. If
        // another limb needs more than that, no single lift suits both.
        highest = std::min(highest, -d.y + std::sqrt(reach * reach - d.x * d.x));
    }
    // This runs on each frame of a hold, so _reported limits the error to the first one.
    if (!_reported && (!reachable || lift > highest))
        engine::Log::Error(
            "PoseClipHolder on '{}': no lift brings every limb of pose '{}' {} inside its rope's "
            "reach; held {:.2f} above the hang",
            GetEntity()->Name(), _held ? _held->Name() : std::string(), reachMargin, lift);
    return lift;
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
            // Dropping the request keeps the error from repeating every frame.
            _held = nullptr;
            return;
        }
        Freeze();
        _frozen = true;
    }
    // Last frame's lift is taken back first, because LiftForReach measures from the hang; measured
    // from the raised place, the need would come out too small.
    figure->GetTransform().SetPosition(_hang);
    _held->SampleAnimation(figure->GetTransform(), 0.f);
    // The attaches must follow the sampled limbs before LiftForReach reads their positions.
    PlaceAttaches();
    _lift = reachMargin > 0 ? LiftForReach() : 0.f;
    if (_lift != 0.f) {
        figure->GetTransform().SetPosition(_hang + engine::Vec3(0, _lift, 0));
        // The attaches are placed by position, so they are set again after the figure has been
        // raised.
        PlaceAttaches();
    }
    if (!_reported) {
        engine::Log::Info("pose '{}' held {:.3f} above the hang", _held->Name(), _lift);
        _reported = true;
    }
}

}  // namespace rope_v2
