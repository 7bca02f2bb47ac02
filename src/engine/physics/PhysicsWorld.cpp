/*
 * Simulates one scene's bodies, colliders and joints with Bullet and answers ray casts against
 * them. Components join and leave through the Add and Remove methods, which leave most building to
 * Refresh; that runs before the next substep or ray. Step takes Transforms in, refreshes, runs the
 * substeps with PreTick before each, and stores the resulting poses. WriteTransforms later blends
 * the last two poses into the Transforms. The simulation objects in impl_ point at one another, so
 * constraints must leave the world before their bodies go.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Entity.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

// Every object takes part in every query and contact; layer filtering of ray
// casts happens per collider (a body's parts may sit on different layers),
// and group bits fixed at insertion would go stale when a body switches
// between kinematic and dynamic.
constexpr int kGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kMask = btBroadphaseProxy::AllFilter;

// Counts the ancestors: a root gives 0, its child 1, its grandchild 2. Refresh sorts the bodies by
// this number.
int DepthOf(const Transform& t) {
    int depth = 0;
    for (const Transform* p = t.Parent(); p; p = p->Parent())
        ++depth;
    return depth;
}

// Per-step damping factor that matches "v -= v * drag * dt" over one substep.
float DampingFor(float drag) {
    // Bullet multiplies velocity by (1 - damping) raised to the step length, so the wanted factor
    // is raised to 1 / kSubstep to cancel that. With drag * kSubstep = 0.1, keep is 0.9 and a
    // substep leaves 90 percent of the speed.
    if (drag <= 0.f)
        return 0.f;
    const float keep = 1.f - drag * PhysicsWorld::kSubstep;
    // Drag that uses up the whole speed in one substep means full damping; a negative base would
    // turn the power below into NaN.
    if (keep <= 0.f)
        return 1.f;
    return std::clamp(1.f - std::pow(keep, 1.f / PhysicsWorld::kSubstep), 0.f, 1.f);
}

// Turns three constraint bits into per-axis factors, 0 for frozen and 1 for free.
// ApplyBodySettings reads bits 0 to 2 for movement and 3 to 5 for rotation: a value of 2 gives
// linear (1, 0, 1) and angular (1, 1, 1).
btVector3 Factors(RigidbodyConstraints c, int firstBit) {
    const int bits = static_cast<int>(c) >> firstBit;
    return {(bits & 1) ? 0.f : 1.f, (bits & 2) ? 0.f : 1.f, (bits & 4) ? 0.f : 1.f};
}

// Bullet transforms hold only rotation and translation; scale goes into the shapes and the centre
// offsets instead.
btTransform UnscaledPose(const Transform& t) {
    return ToBt(t.Position(), t.Rotation());
}

}  // namespace

// Makes the world, and the physics service too, if there is none yet; Find and Of only look.
PhysicsWorld& PhysicsWorld::For(Scene& scene) {
    return PhysicsSystem::Current().WorldFor(scene);
}

// Null when there is no service or the scene has no world, so callers must check.
PhysicsWorld* PhysicsWorld::Find(const Scene& scene) {
    PhysicsSystem* system = PhysicsSystem::Find();
    return system ? system->FindWorld(scene) : nullptr;
}

PhysicsWorld* PhysicsWorld::Of(const Entity& entity) {
    return entity.GetScene() ? Find(*entity.GetScene()) : nullptr;
}

PhysicsWorld::PhysicsWorld(PhysicsSystem& system, Scene& scene)
    : system_(system), scene_(scene), impl_(std::make_unique<Impl>()) {
    impl_->world.setGravity(ToBt(gravity_));
    // PreTick gets `this` back through the world's user info, so the object must keep its address
    // for as long as the simulation lives.
    impl_->world.setInternalTickCallback(
        [](btDynamicsWorld* w, btScalar timeStep) { PreTick(w->getWorldUserInfo(), timeStep); }, this,
        /*isPreTick=*/true);
    // Split impulses keep penetration recovery out of the bodies' velocities,
    // so resting contacts do not bounce.
    impl_->world.getSolverInfo().m_splitImpulse = 1;
    impl_->world.getSolverInfo().m_numIterations = 20;
}

PhysicsWorld::~PhysicsWorld() {
    // The simulation must forget every object before the objects go.
    Impl& impl = *impl_;
    // Constraints go first, as they refer to the bodies at both ends.
    for (auto& j : impl.joints)
        impl.world.removeConstraint(j.constraint.get());
    impl.joints.clear();
    for (auto& b : impl.bodies) {
        impl.world.removeRigidBody(b->body.get());
        if (b->owner) {
            b->owner->world_ = nullptr;
            b->owner->body_ = nullptr;
        }
    }
    impl.bodies.clear();
    for (auto& s : impl.standalone)
        impl.world.removeCollisionObject(s->object.get());
    impl.standalone.clear();
    // The components can outlive this world, so their links to it are cleared.
    for (Collider* c : colliders_) {
        c->world_ = nullptr;
        c->attached_ = nullptr;
    }
    for (Joint* j : joints_) {
        j->world_ = nullptr;
        j->built_ = false;
    }
}

// Decides whether DropEmptyWorlds may delete the world. A live hook keeps it even with no
// components left; hooks with id 0 are removed ones awaiting their sweep and do not count.
bool PhysicsWorld::Empty() const {
    if (!bodies_.empty() || !colliders_.empty() || !joints_.empty() || !pendingHooks_.empty())
        return false;
    return std::none_of(hooks_.begin(), hooks_.end(), [](const SubstepHook& h) { return h.id != 0; });
}

// --- substep hooks ----------------------------------------------------------

PhysicsWorld::SubstepHookId PhysicsWorld::AddSubstepHook(std::function<void(float)> hook) {
    // During a dispatch the hook waits in pendingHooks_, so hooks_ does not reallocate under the
    // function being run. It is first called in a later substep.
    const SubstepHookId id = nextHookId_++;
    (dispatching_ > 0 ? pendingHooks_ : hooks_).push_back({id, std::move(hook)});
    return id;
}

void PhysicsWorld::RemoveSubstepHook(SubstepHookId id) {
    if (id == 0)
        return;
    for (auto* list : {&hooks_, &pendingHooks_}) {
        for (SubstepHook& h : *list) {
            if (h.id != id)
                continue;
            // Id 0 makes RunSubstepHooks skip the entry at once. During a dispatch the function in
            // hooks_ is kept, as it may be the one running now and removing itself; the sweep
            // after the dispatch frees it.
            h.id = 0;
            if (dispatching_ == 0 || list == &pendingHooks_)
                h.fn = nullptr;
        }
    }
    // Erasing during a dispatch would shift entries under the loop's index, so hooks_ waits;
    // pendingHooks_ is not being walked.
    if (dispatching_ == 0)
        std::erase_if(hooks_, [](const SubstepHook& h) { return h.id == 0; });
    std::erase_if(pendingHooks_, [](const SubstepHook& h) { return h.id == 0; });
}

void PhysicsWorld::RunSubstepHooks(float dt) {
    ++dispatching_;
    // By index: a hook may add hooks (they wait in pendingHooks_) or remove any.
    for (size_t i = 0; i < hooks_.size(); ++i) {
        if (hooks_[i].id == 0)
            continue;
        Guard([&] { hooks_[i].fn(dt); }, [] { return std::string_view("a physics substep hook"); });
    }
    // Only the outermost dispatch sweeps and merges, since an inner one would shift entries the
    // outer loop still walks.
    if (--dispatching_ == 0) {
        std::erase_if(hooks_, [](const SubstepHook& h) { return h.id == 0; });
        for (SubstepHook& h : pendingHooks_)
            hooks_.push_back(std::move(h));
        pendingHooks_.clear();
    }
}

void PhysicsWorld::PreTick(void* self, float timeStep) {
    auto& world = *static_cast<PhysicsWorld*>(self);
    // Kinematic bodies advance their share of the step, with the velocity
    // that motion means, so contacts and joints see them move.
    const int index = ++world.substepIndex_;
    // This substep covers the path from tPrev to t. With four substeps the second has index 2 and
    // goes from 0.25 to 0.5. A count of 0 covers the whole path at once and avoids a division by
    // zero.
    const float t = world.substepCount_ > 0 ? std::min(1.f, float(index) / float(world.substepCount_)) : 1.f;
    const float tPrev = world.substepCount_ > 0 ? float(index - 1) / float(world.substepCount_) : 0.f;
    for (auto& b : world.impl_->bodies) {
        if (!b->owner->isKinematic_)
            continue;
        btTransform from, to;
        from.setOrigin(b->kinematicFrom.getOrigin().lerp(b->kinematicTo.getOrigin(), tPrev));
        from.setRotation(b->kinematicFrom.getRotation().slerp(b->kinematicTo.getRotation(), tPrev));
        to.setOrigin(b->kinematicFrom.getOrigin().lerp(b->kinematicTo.getOrigin(), t));
        to.setRotation(b->kinematicFrom.getRotation().slerp(b->kinematicTo.getRotation(), t));
        // The path is interpolated for the entity, but the body sits at its centre of mass.
        // Applying the offset before the velocity is worked out gives a turning entity the true
        // linear speed of that centre.
        const btTransform bodyFrom = from * b->centerOfMass;
        const btTransform bodyTo = to * b->centerOfMass;
        btVector3 linear, angular;
        btTransformUtil::calculateVelocity(bodyFrom, bodyTo, timeStep, linear, angular);
        b->body->setInterpolationWorldTransform(bodyFrom);
        b->body->setWorldTransform(bodyTo);
        b->body->setLinearVelocity(linear);
        b->body->setAngularVelocity(angular);
    }
    // Hooks run after the kinematic bodies have moved, so they see the poses of this substep.
    world.RunSubstepHooks(timeStep);
}

// --- membership ---------------------------------------------------------------

void PhysicsWorld::AddBody(Rigidbody* rb) {
    auto entry = std::make_unique<PhysicsBody>();
    entry->owner = rb;
    const Transform& t = rb->GetTransform();
    // Bullet enters a body into the world only if it has a shape, so a body without colliders
    // carries this empty one.
    entry->empty = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(rb->mass_, nullptr, entry->empty.get(),
                                                  btVector3(1, 1, 1) * rb->mass_ * 0.1f);
    entry->body = std::make_unique<btRigidBody>(info);
    entry->body->setUserPointer(entry.get());
    entry->body->setUserIndex(static_cast<int>(ObjectKind::Body));
    entry->body->setSleepingThresholds(0.05f, 0.05f);
    entry->depth = DepthOf(t);
    entry->scale = t.LossyScale();
    entry->SetEntityPose(UnscaledPose(t));
    entry->previousPosition = entry->currentPosition = t.Position();
    entry->previousRotation = entry->currentRotation = t.Rotation();
    // The written pose starts as the Transform's own, so the first Step or WriteTransforms does
    // not mistake it for a change from outside.
    entry->writtenPosition = entry->currentPosition;
    entry->writtenRotation = entry->currentRotation;
    impl_->world.addRigidBody(entry->body.get(), kGroup, kMask);
    rb->world_ = this;
    rb->body_ = entry.get();
    impl_->bodies.push_back(std::move(entry));
    bodies_.push_back(rb);
    ApplyBodySettings(*rb->body_);
    dirty_ = true;
}

// Takes out constraints, then the body, then its storage. The joint components stay in joints_
// with built_ false, so a later Refresh can build them again once their bodies are in this world.
void PhysicsWorld::RemoveBody(Rigidbody* rb) {
    auto& bodies = impl_->bodies;
    auto it = std::find_if(bodies.begin(), bodies.end(), [rb](const auto& b) { return b->owner == rb; });
    if (it != bodies.end()) {
        // Joints on or to this body go first: they point at its simulation body.
        for (auto& j : impl_->joints) {
            if (j.constraint && (&j.constraint->getRigidBodyA() == (*it)->body.get() ||
                                 &j.constraint->getRigidBodyB() == (*it)->body.get())) {
                impl_->world.removeConstraint(j.constraint.get());
                j.constraint.reset();
                j.owner->built_ = false;
            }
        }
        std::erase_if(impl_->joints, [](const Impl::BuiltJoint& j) { return !j.constraint; });
        impl_->world.removeRigidBody((*it)->body.get());
        bodies.erase(it);
    }
    std::erase(bodies_, rb);
    rb->world_ = nullptr;
    rb->body_ = nullptr;
    // Its colliders find a new owner (or become static) at the refresh.
    for (Collider* c : colliders_) {
        if (c->attached_ == rb) {
            c->attached_ = nullptr;
            // Clearing attached_ alone would not do: with no other body above, the new owner is
            // null as well, and Refresh could see no change.
            c->attachResolved_ = false;
        }
    }
    dirty_ = true;
    // May delete this world, if it is now empty and no step is running, so it must stay the last
    // statement.
    system_.DropEmptyWorlds();
}

// Only registers the collider. Refresh finds its body and builds its shape, so many colliders
// added together share one rebuild.
void PhysicsWorld::AddCollider(Collider* c) {
    colliders_.push_back(c);
    c->world_ = this;
    c->attached_ = nullptr;
    c->attachResolved_ = false;
    dirty_ = true;
}

void PhysicsWorld::RemoveCollider(Collider* c) {
    RemoveStandalone(c);
    // The body's compound and parts still include this collider until the rebuild; dirty_ makes
    // Refresh do that before the next substep or ray uses them.
    if (c->attached_ && c->attached_->body_)
        c->attached_->body_->shapeDirty = true;
    std::erase(colliders_, c);
    c->world_ = nullptr;
    c->attached_ = nullptr;
    dirty_ = true;
    // Last, as in RemoveBody: this object may be gone afterwards.
    system_.DropEmptyWorlds();
}

// Building waits for Refresh, since the bodies at the two ends may not be in the world yet.
void PhysicsWorld::AddJoint(Joint* j) {
    joints_.push_back(j);
    j->world_ = this;
    j->built_ = false;
    dirty_ = true;
}

void PhysicsWorld::RemoveJoint(Joint* j) {
    RemoveBuiltJoint(j);
    std::erase(joints_, j);
    j->world_ = nullptr;
    system_.DropEmptyWorlds();
}

// Drops the constraint but keeps the component registered, so BuildJoint can call this before
// building anew. The constraint must leave the world before erase_if frees it.
void PhysicsWorld::RemoveBuiltJoint(Joint* j) {
    for (auto& b : impl_->joints) {
        if (b.owner == j && b.constraint)
            impl_->world.removeConstraint(b.constraint.get());
    }
    std::erase_if(impl_->joints, [j](const Impl::BuiltJoint& b) { return b.owner == j; });
    j->built_ = false;
}

// Does nothing for a collider without an object of its own, so callers need not check first.
void PhysicsWorld::RemoveStandalone(Collider* c) {
    auto& list = impl_->standalone;
    for (auto& s : list) {
        if (s->owner == c)
            impl_->world.removeCollisionObject(s->object.get());
    }
    std::erase_if(list, [c](const auto& s) { return s->owner == c; });
}

// Bodies keep their own gravity, so it is applied again to each. ApplyBodySettings also wakes the
// dynamic ones, so sleeping bodies react to the change.
void PhysicsWorld::SetGravity(const Vec3& gravity) {
    gravity_ = gravity;
    impl_->world.setGravity(ToBt(gravity));
    for (auto& b : impl_->bodies)
        ApplyBodySettings(*b);
}

// --- building -----------------------------------------------------------------

void PhysicsWorld::ApplyBodySettings(PhysicsBody& b) {
    Rigidbody& rb = *b.owner;
    btRigidBody& body = *b.body;
    body.setDamping(DampingFor(rb.drag_), DampingFor(rb.angularDrag_));
    int flags = body.getFlags();
    if (rb.useGravity_) {
        flags &= ~BT_DISABLE_WORLD_GRAVITY;
        body.setFlags(flags);
        // Bullet keeps this acceleration, and setMassProps below works out the force from it, also
        // for a body whose mass was zero while kinematic.
        body.setGravity(ToBt(gravity_));
    } else {
        // The flag keeps Bullet from giving the body the world's gravity when that is set on the
        // whole world.
        body.setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    const btVector3 linear = Factors(rb.constraints_, 0);
    const btVector3 angular = Factors(rb.constraints_, 3);
    // With zero mass and zero factors, contacts and joints cannot push the body; it moves only by
    // the poses that Step and PreTick set. It must not fall asleep either.
    if (rb.isKinematic_) {
        body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setLinearFactor(btVector3(0, 0, 0));
        body.setAngularFactor(btVector3(0, 0, 0));
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.setActivationState(DISABLE_DEACTIVATION);
    } else {
        // Read before the flag is cleared, or the switch from kinematic could no longer be seen.
        const bool wasKinematic = body.isKinematicObject();
        body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setMassProps(rb.mass_, b.inertia);
        body.updateInertiaTensor();
        body.setLinearFactor(linear);
        body.setAngularFactor(angular);
        // A frozen axis holds still from now on, not with the speed it had.
        body.setLinearVelocity(body.getLinearVelocity() * linear);
        body.setAngularVelocity(body.getAngularVelocity() * angular);
        // The velocity PreTick derived from the kinematic path is dropped, so a released body
        // starts at rest. The state has to be forced because setActivationState does not leave
        // DISABLE_DEACTIVATION, and the body could then never sleep.
        if (wasKinematic) {
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            body.forceActivationState(ACTIVE_TAG);
            body.setDeactivationTime(0);
        }
        body.activate(true);
    }
    // The broadphase caches whether a pair can touch; a switch between
    // kinematic and dynamic changes that.
    if (body.getBroadphaseHandle())
        impl_->world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(
            body.getBroadphaseHandle(), &impl_->dispatcher);
}

// Finds the nearest Rigidbody upwards, starting at the collider's own entity and passing over any
// that is not in this world. Null makes the collider static.
Rigidbody* PhysicsWorld::OwnerOf(const Collider& c) const {
    for (const Transform* t = &c.GetTransform(); t; t = t->Parent()) {
        if (auto* rb = t->GetEntity()->GetComponent<Rigidbody>(); rb && rb->world_ == this)
            return rb;
    }
    return nullptr;
}

// Gives a collider its own collision object, replacing an earlier one. This serves colliders
// without a body and all triggers, even those under a body.
void PhysicsWorld::BuildStandalone(Collider& c) {
    RemoveStandalone(&c);
    auto s = std::make_unique<StandaloneCollider>();
    s->owner = &c;
    const Transform& t = c.GetTransform();
    s->scale = t.LossyScale();
    // The shape takes the scale without its sign, while the centre offset below keeps it: scale
    // (-2, 1, 1) with centre (1, 0, 0) gives a shape scaled by 2 and centred at x = -2.
    s->shape.reset(c.MakeShape(glm::abs(s->scale)));
    s->object = std::make_unique<btCollisionObject>();
    s->object->setCollisionShape(s->shape.get());
    // The user index tells ColliderOf which type the user pointer has, so the two must be set
    // together.
    s->object->setUserPointer(s.get());
    s->object->setUserIndex(static_cast<int>(ObjectKind::Standalone));
    if (c.isTrigger_)
        s->object->setCollisionFlags(s->object->getCollisionFlags() |
                                     btCollisionObject::CF_NO_CONTACT_RESPONSE);
    s->object->setCollisionFlags(s->object->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
    s->position = t.Position();
    s->rotation = t.Rotation();
    s->object->setWorldTransform(ToBt(s->position, s->rotation) *
                                 btTransform(btQuaternion::getIdentity(), ToBt(c.center_ * s->scale)));
    impl_->world.addCollisionObject(s->object.get(), kGroup, kMask);
    impl_->standalone.push_back(std::move(s));
}

// Rebuilds the body's shape as a compound of its solid colliders, placed around the centre of
// mass, where Bullet expects a body's origin. Triggers are left out because they have standalone
// objects.
void PhysicsWorld::BuildBodyShape(PhysicsBody& b) {
    Rigidbody& rb = *b.owner;
    const Transform& bodyTransform = rb.GetTransform();
    // Keep the entity where it is while its centre of mass moves.
    const btTransform entityPose = b.EntityPose();
    // Part offsets are measured from Transform to Transform. The simulated pose may differ from
    // the Transform, and mixing the two would shift the parts.
    const btTransform entityUnscaled = UnscaledPose(bodyTransform);
    b.scale = bodyTransform.LossyScale();
    b.shapes.clear();
    b.parts.clear();
    auto compound = std::make_unique<btCompoundShape>(/*enableDynamicAabbTree=*/false);
    std::vector<btScalar> masses;
    float volume = 0.f;
    for (Collider* c : colliders_) {
        if (c->attached_ != &rb || c->isTrigger_)
            continue;
        const Transform& ct = c->GetTransform();
        const Vec3 scale = glm::abs(ct.LossyScale());
        b.shapes.emplace_back(c->MakeShape(scale));
        // The part's pose relative to the body entity, in world units.
        const btTransform part = entityUnscaled.inverse() * UnscaledPose(ct) *
                                 btTransform(btQuaternion::getIdentity(), ToBt(c->center_ * ct.LossyScale()));
        compound->addChildShape(part, b.shapes.back().get());
        // Kept in the order of the compound's children, since ColliderOf uses the child index to
        // look up the collider.
        b.parts.push_back(c);
        // The floor keeps the total above zero, so a collider without volume causes no division by
        // zero in the mass split.
        const float v = std::max(c->Volume(scale), 1e-9f);
        masses.push_back(v);
        volume += v;
    }
    btTransform principal = btTransform::getIdentity();
    btVector3 inertia = btVector3(1, 1, 1) * rb.mass_ * 0.1f;
    if (!b.parts.empty()) {
        // Mass is shared out by volume: with mass 10, volumes 1 and 3 get 2.5 and 7.5.
        for (btScalar& m : masses)
            m = rb.mass_ * m / volume;
        compound->calculatePrincipalAxisTransform(masses.data(), principal, inertia);
        // Children move into the principal frame, so the body frame is the
        // centre of mass.
        const btTransform toPrincipal = principal.inverse();
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            compound->updateChildTransform(i, toPrincipal * compound->getChildTransform(i), false);
        compound->recalculateLocalAabb();
        // Bullet reads a zero inertia as an axis that cannot turn, so each component is kept above
        // zero.
        for (int k = 0; k < 3; ++k)
            inertia[k] = std::max(inertia[k], btScalar(1e-7));
    }
    b.centerOfMass = principal;
    b.inertia = inertia;
    if (b.parts.empty()) {
        b.body->setCollisionShape(b.empty.get());
        b.compound.reset();
    } else {
        // The body changes to the new compound before the assignment below frees the old one. The
        // raw pointer stays valid, as only the ownership moves.
        b.body->setCollisionShape(compound.get());
        b.compound = std::move(compound);
    }
    b.SetEntityPose(entityPose);
    ApplyBodySettings(b);
    // A new shape needs its bounds and pairs recomputed.
    if (b.body->getBroadphaseHandle()) {
        impl_->world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(
            b.body->getBroadphaseHandle(), &impl_->dispatcher);
        impl_->world.updateSingleAabb(b.body.get());
    }
    b.shapeDirty = false;
    // Joint frames are relative to the centre of mass, which may just have moved; BuildJoint sees
    // the new number and rebuilds.
    ++b.generation;
}

// Brings the simulation in line with the components. The order matters: colliders find and mark
// their bodies, marked bodies rebuild their shapes, and joints come last because their frames need
// the final centres of mass.
void PhysicsWorld::Refresh() {
    if (!dirty_)
        return;
    // Cleared first, so a change flagged during the rebuild stays for the next Refresh.
    dirty_ = false;
    for (Collider* c : colliders_) {
        Rigidbody* owner = OwnerOf(*c);
        if (c->attachResolved_ && owner == c->attached_ && !c->changed_)
            continue;
        // A collider that changes bodies marks both: the old one loses a part and the new one
        // gains it.
        if (c->attached_ && c->attached_->body_)
            c->attached_->body_->shapeDirty = true;
        c->attached_ = owner;
        c->attachResolved_ = true;
        c->changed_ = false;
        if (owner)
            owner->body_->shapeDirty = true;
        if (!owner || c->isTrigger_)
            BuildStandalone(*c);
        else
            RemoveStandalone(c);
    }
    for (auto& b : impl_->bodies) {
        b->depth = DepthOf(b->owner->GetTransform());
        if (b->shapeDirty)
            BuildBodyShape(*b);
    }
    // Parents write their poses before their children.
    std::stable_sort(impl_->bodies.begin(), impl_->bodies.end(),
                     [](const auto& a, const auto& b) { return a->depth < b->depth; });
    for (Joint* j : joints_)
        BuildJoint(*j);
}

void PhysicsWorld::BuildJoint(Joint& j) {
    Rigidbody* rbB = j.GetEntity()->GetComponent<Rigidbody>();
    Rigidbody* rbA = j.connectedBody_.Get();
    // A connected body that is set but not in this world holds the joint back, so it is not
    // mistaken for a joint to the world.
    const bool bodiesReady =
        rbB && rbB->world_ == this && rbB->body_ && (!rbA || (rbA->world_ == this && rbA->body_));
    if (!bodiesReady) {
        // Warns once per joint, and only if the Rigidbody is missing altogether; one that is not
        // in this world yet may still be added.
        if (!rbB && !j.warned_) {
            Log::Warning("{} on '{}' has no Rigidbody on its entity and does nothing", TypeNameOf(j),
                         j.GetEntity()->Name());
            j.warned_ = true;
        }
        if (j.built_)
            RemoveBuiltJoint(&j);
        return;
    }
    const int genB = rbB->body_->generation;
    const int genA = rbA ? rbA->body_->generation : 0;
    // Same ends, same shapes and no changed setting: the constraint still fits and is kept.
    if (j.built_ && !j.changed_ && genA == j.builtGenerationA_ && genB == j.builtGenerationB_ &&
        rbA == j.builtConnected_)
        return;
    RemoveBuiltJoint(&j);
    const btTransform poseB = rbB->body_->EntityPose();
    const btTransform poseA = rbA ? rbA->body_->EntityPose() : btTransform::getIdentity();
    // The rest frames are taken once and reused by later rebuilds; taking them again would make
    // any stretch of the moment the new rest pose. Only a different connected body calls for new
    // ones.
    if (!j.restKnown_ || rbA != j.builtConnected_) {
        // The joint frame in the world, from where the bodies stand now.
        const Vec3 anchorWorld = FromBt(poseB * ToBt(j.anchor_ * rbB->body_->scale));
        const Quat rotationB = FromBt(poseB.getRotation());
        const Vec3 x = math::Normalized(rotationB * j.axis_);
        // y is made perpendicular to x. If the secondary axis is parallel to the main one, nothing
        // is left of it, so y is made from Up instead, or from Right when x itself is close to
        // vertical.
        Vec3 y = math::Normalized(math::ProjectOnPlane(rotationB * j.SecondaryAxis(), x));
        if (math::SqrMagnitude(y) < 1e-8f)
            y = math::Normalized(glm::cross(x, std::abs(x.y) < 0.9f ? math::Up : math::Right));
        const Vec3 z = glm::cross(x, y);
        const Quat frameRotation = glm::quat_cast(glm::mat3(x, y, z));
        const btTransform frameWorld = ToBt(anchorWorld, frameRotation);
        // One world frame is expressed in both bodies, so the joint starts without error. With no
        // connected body poseA is the identity, and inA is the world frame itself.
        const btTransform inB = poseB.inverse() * frameWorld;
        const btTransform inA = poseA.inverse() * frameWorld;
        j.restOriginB_ = FromBt(inB.getOrigin());
        j.restRotationB_ = FromBt(inB.getRotation());
        j.restOriginA_ = FromBt(inA.getOrigin());
        j.restRotationA_ = FromBt(inA.getRotation());
        j.restKnown_ = true;
    }
    // Entity frames into body (centre-of-mass) frames.
    const btTransform frameB = rbB->body_->centerOfMass.inverse() * ToBt(j.restOriginB_, j.restRotationB_);
    btTransform frameA = ToBt(j.restOriginA_, j.restRotationA_);
    // Bullet's shared immovable body is the other end when nothing is connected; frameA then stays
    // in world space.
    btRigidBody* bodyA = &btTypedConstraint::getFixedBody();
    if (rbA) {
        frameA = rbA->body_->centerOfMass.inverse() * frameA;
        bodyA = rbA->body_->body.get();
    }
    std::unique_ptr<btTypedConstraint> constraint(
        j.MakeConstraint(*bodyA, *rbB->body_->body, frameA, frameB));
    // built_ is still false from RemoveBuiltJoint, so the next Refresh that does work tries again.
    if (!constraint)
        return;
    impl_->world.addConstraint(constraint.get(),
                               /*disableCollisionsBetweenLinkedBodies=*/!j.enableCollision_);
    impl_->joints.push_back({&j, std::move(constraint)});
    j.built_ = true;
    j.changed_ = false;
    j.builtGenerationA_ = genA;
    j.builtGenerationB_ = genB;
    j.builtConnected_ = rbA;
    // Sleeping bodies would not respond to the new constraint until something else woke them.
    rbB->body_->body->activate(true);
    if (rbA)
        rbA->body_->body->activate(true);
}

// Null while the joint is not built. A rebuild frees the constraint, so the pointer must not be
// kept.
btTypedConstraint* PhysicsWorld::ConstraintOf(const Joint& j) const {
    for (const auto& b : impl_->joints) {
        if (b.owner == &j)
            return b.constraint.get();
    }
    return nullptr;
}

// True when the body is kinematic or fully frozen, or is linked by a chain of built fixed joints
// to such a body or to the world. If it is fixed to a second body and that one to a kinematic
// third, the walk adds the second, meets the third and returns true.
bool PhysicsWorld::IsHeldStill(const Rigidbody& body) const {
    const auto stillByItself = [](const Rigidbody& b) {
        return b.isKinematic_ || b.constraints_ == RigidbodyConstraints::FreezeAll;
    };
    if (stillByItself(body))
        return true;
    // A walk over the fixed joints from `body`; a figure has a handful, so a
    // list of the bodies reached serves as the visited set.
    std::vector<const Rigidbody*> reached{&body};
    // The list grows while it is walked, hence the index. A body enters it once, so a ring of
    // joints still ends.
    for (size_t next = 0; next < reached.size(); ++next) {
        const Rigidbody* at = reached[next];
        for (const Joint* j : joints_) {
            // Other joint types let the two bodies move against each other, and an unbuilt joint
            // holds nothing.
            if (!j->built_ || !dynamic_cast<const FixedJoint*>(j))
                continue;
            const Rigidbody* own = j->GetEntity()->GetComponent<Rigidbody>();
            const Rigidbody* connected = j->connectedBody_.Get();
            const Rigidbody* other = nullptr;
            if (own == at) {
                if (!connected)
                    return true;  // fixed to the world
                other = connected;
            } else if (connected == at) {
                // Joints are followed both ways, since either body's entity may carry the joint.
                other = own;
            }
            if (!other || std::find(reached.begin(), reached.end(), other) != reached.end())
                continue;
            if (stillByItself(*other))
                return true;
            reached.push_back(other);
        }
    }
    return false;
}

// Also true for a body that can move, if the point lies on the anchor of a built joint on its own
// entity whose other end is the world or a held body. Joints on other entities that connect to
// this body are not looked at. localPoint must be in the space of anchor_, before scale.
bool PhysicsWorld::IsPointHeldStill(const Rigidbody& body, const Vec3& localPoint) const {
    if (IsHeldStill(body))
        return true;
    // Anchors are content values; a point given as the same value matches
    // it exactly, so the tolerance is only for arithmetic on the way.
    constexpr float kSamePoint = 1e-4f;
    for (const Joint* j : body.GetEntity()->GetComponents<Joint>()) {
        if (!j->built_ || glm::length(j->anchor_ - localPoint) > kSamePoint)
            continue;
        const Rigidbody* connected = j->connectedBody_.Get();
        if (!connected || IsHeldStill(*connected))
            return true;
    }
    return false;
}

// --- stepping -------------------------------------------------------------------

void PhysicsWorld::Step(float dt) {
    // Move requests are not consumed here; they wait for a step with time in it.
    if (dt <= 0.f)
        return;
    Impl& impl = *impl_;
    // Bodies take their Transforms first, so joints built below take their
    // rest frames from where the bodies are now.
    for (auto& bp : impl.bodies) {
        PhysicsBody& b = *bp;
        const Transform& t = b.owner->GetTransform();
        if (b.owner->isKinematic_) {
            // The body is not moved yet: its path from the simulated pose to the target is stored,
            // and PreTick walks it over the substeps. A requested move wins over the Transform.
            b.kinematicFrom = b.EntityPose();
            Vec3 p = b.hasMovePosition ? b.movePosition : t.Position();
            Quat q = b.hasMoveRotation ? b.moveRotation : t.Rotation();
            b.kinematicTo = ToBt(p, q);
            b.body->setLinearVelocity(btVector3(0, 0, 0));
            b.body->setAngularVelocity(btVector3(0, 0, 0));
        } else {
            // A Transform that differs from what was last recorded was set from outside. The exact
            // comparison works because the recorded value was itself read from the Transform.
            const bool moved = t.Position() != b.writtenPosition || t.Rotation() != b.writtenRotation;
            if (b.hasMovePosition || b.hasMoveRotation || moved) {
                // A move request comes first, then a changed Transform, then the simulated value.
                // With only a rotation requested and the Transform untouched, the position stays
                // the simulated one.
                const Vec3 p =
                    b.hasMovePosition ? b.movePosition : (moved ? t.Position() : b.currentPosition);
                const Quat q =
                    b.hasMoveRotation ? b.moveRotation : (moved ? t.Rotation() : b.currentRotation);
                b.SetEntityPose(ToBt(p, q));
                b.currentPosition = p;
                b.currentRotation = q;
                // Records the Transform as it stands, so the change is taken once and
                // WriteTransforms goes back to writing this body.
                b.writtenPosition = t.Position();
                b.writtenRotation = t.Rotation();
                b.body->activate(true);
            }
        }
        b.hasMovePosition = b.hasMoveRotation = false;
        // Interpolation starts from the pose before the substeps. After a teleport that is already
        // the new place, so the body is not shown sliding there.
        b.previousPosition = b.currentPosition;
        b.previousRotation = b.currentRotation;
    }

    // Must stay outside the loop above, as it may reorder impl.bodies.
    Refresh();
    // A body a joint ties to a kinematic one that moves must move along,
    // even one that fell asleep while the kinematic body stood still: the
    // simulation does not wake it (a kinematic body joins no island).
    for (const Impl::BuiltJoint& j : impl.joints) {
        btRigidBody& a = j.constraint->getRigidBodyA();
        btRigidBody& b = j.constraint->getRigidBodyB();
        for (btRigidBody* k : {&a, &b}) {
            const auto* owner = static_cast<const PhysicsBody*>(k->getUserPointer());
            btRigidBody& other = k == &a ? b : a;
            // Bullet's fixed body, the end of joints to the world, has no user pointer and is
            // passed over here.
            if (!owner || !owner->owner->isKinematic_ || other.isStaticOrKinematicObject())
                continue;
            if (!(owner->kinematicFrom == owner->kinematicTo))
                other.activate(true);
        }
    }
    for (auto& s : impl.standalone) {
        const Transform& t = s->owner->GetTransform();
        const Vec3 p = t.Position();
        const Quat q = t.Rotation();
        // Objects that have not moved skip the bounds update.
        if (p == s->position && q == s->rotation)
            continue;
        s->position = p;
        s->rotation = q;
        s->object->setWorldTransform(
            ToBt(p, q) * btTransform(btQuaternion::getIdentity(), ToBt(s->owner->center_ * s->scale)));
        impl.world.updateSingleAabb(s->object.get());
    }
    // Mirror the simulation's own accumulator to know how many substeps run.
    const int maxSubsteps = std::max(4, static_cast<int>(std::ceil(dt / kSubstep)) + 1);
    // The remainder carries over between steps. If dt is 2.5 substeps, the first step runs 2 and
    // keeps half a one, and the next runs 3. The cap is then max(4, 3 + 1) = 4, so it cuts nothing
    // off.
    localTime_ += dt;
    int substeps = 0;
    if (localTime_ >= kSubstep) {
        substeps = static_cast<int>(localTime_ / kSubstep);
        localTime_ -= substeps * kSubstep;
    }
    // Must equal the number stepSimulation runs, since PreTick divides the kinematic path by it.
    substepCount_ = std::min(substeps, maxSubsteps);
    substepIndex_ = 0;
    impl.world.stepSimulation(dt, maxSubsteps, kSubstep);
    substepCount_ = 0;
    ++stepCount_;

    for (auto& bp : impl.bodies) {
        PhysicsBody& b = *bp;
        // With no substep PreTick did not run, so the body is put at its target directly.
        if (b.owner->isKinematic_ && substeps == 0)
            b.SetEntityPose(b.kinematicTo);
        const btTransform pose = b.EntityPose();
        b.currentPosition = FromBt(pose.getOrigin());
        b.currentRotation = glm::normalize(FromBt(pose.getRotation()));
        if (b.owner->isKinematic_) {
            b.previousPosition = b.currentPosition;
            b.previousRotation = b.currentRotation;
        }
    }
}

void PhysicsWorld::WriteTransforms(float fraction) {
    // Works in three passes: find the Transforms changed from outside, write the blended poses,
    // read them back. Fraction 0 is the pose before the last step and 1 the one after it: between
    // x = 2 and x = 4, 0.25 gives 2.5.
    auto& bodies = impl_->bodies;
    // Whose Transform someone else set since the last write is decided
    // before this pass moves anything: writing a parent moves its children.
    // Those are left alone; the next step takes their Transform (see Step).
    moved_.assign(bodies.size(), false);
    for (size_t i = 0; i < bodies.size(); ++i) {
        const PhysicsBody& b = *bodies[i];
        const Transform& t = b.owner->GetTransform();
        moved_[i] = t.Position() != b.writtenPosition || t.Rotation() != b.writtenRotation;
    }
    for (size_t i = 0; i < bodies.size(); ++i) {
        PhysicsBody& b = *bodies[i];
        if (b.owner->isKinematic_ || moved_[i])
            continue;
        Transform& t = b.owner->GetTransform();
        // These are world poses, and the depth sort in Refresh puts parents first, so a child is
        // written after its parent has moved it.
        t.SetPosition(math::Lerp(b.previousPosition, b.currentPosition, fraction));
        t.SetRotation(glm::normalize(glm::slerp(b.previousRotation, b.currentRotation, fraction)));
    }
    // Read back once every parent is written: these are the poses a later
    // change is told apart from.
    for (size_t i = 0; i < bodies.size(); ++i) {
        PhysicsBody& b = *bodies[i];
        if (b.owner->isKinematic_ || moved_[i])
            continue;
        const Transform& t = b.owner->GetTransform();
        // Read back, not copied from the value set: under a parent the Transform may return a
        // slightly different number, which would look like a change from outside.
        b.writtenPosition = t.Position();
        b.writtenRotation = t.Rotation();
    }
}

// --- queries ----------------------------------------------------------------------

namespace {

struct NearestHit : btCollisionWorld::ClosestRayResultCallback {
    NearestHit(const btVector3& from, const btVector3& to, LayerMask mask, bool triggers)
        : ClosestRayResultCallback(from, to), mask_(mask), triggers_(triggers) {}

    Collider* ColliderOf(const btCollisionWorld::LocalRayResult& r) const {
        const btCollisionObject* o = r.m_collisionObject;
        if (o->getUserIndex() == static_cast<int>(ObjectKind::Standalone))
            return static_cast<const StandaloneCollider*>(o->getUserPointer())->owner;
        if (o->getUserIndex() == static_cast<int>(ObjectKind::Body)) {
            const auto* body = static_cast<const PhysicsBody*>(o->getUserPointer());
            // For a compound Bullet reports the child index here, which is also the index into
            // parts. Without shape info 0 is used; a body with no parts fails the range check and
            // gives null.
            const int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
            if (part >= 0 && part < static_cast<int>(body->parts.size()))
                return body->parts[static_cast<size_t>(part)];
        }
        return nullptr;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        Collider* c = ColliderOf(r);
        // Returning the current closest fraction leaves the ray's reach as it was, so colliders
        // behind a refused one can still be hit.
        if (!c || !mask_.Contains(c->GetEntity()->Layer()) || (c->IsTrigger() && !triggers_))
            return m_closestHitFraction;
        // Bullet reports only hits nearer than the closest so far, so the last collider accepted
        // is the nearest.
        collider = c;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }

    LayerMask mask_;
    bool triggers_;
    Collider* collider = nullptr;
};

}  // namespace

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask,
                           QueryTriggerInteraction triggers) {
    // Written as a negation so that a NaN distance is refused too. A direction of almost no length
    // gives no ray.
    if (!(maxDistance > 0.f) || math::SqrMagnitude(ray.direction) < 1e-12f)
        return false;
    // Takes in components added, removed or changed since the last step. A Transform that has only
    // moved does not count as such a change; Step picks it up.
    Refresh();
    // Far enough for any scene, near enough that the hit fraction keeps its precision.
    const float length = std::min(maxDistance, 1e6f);
    const btVector3 from = ToBt(ray.origin);
    const btVector3 to = ToBt(ray.origin + ray.direction * length);
    const bool hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                             (triggers == QueryTriggerInteraction::UseGlobal && system_.queriesHitTriggers);
    NearestHit callback(from, to, mask, hitTriggers);
    callback.m_collisionFilterGroup = kGroup;
    callback.m_collisionFilterMask = kMask;
    impl_->world.rayTest(from, to, callback);
    if (!callback.hasHit() || !callback.collider)
        return false;
    // hit is written only from here on, so a miss leaves it untouched.
    hit.point = FromBt(callback.m_hitPointWorld);
    hit.normal = math::Normalized(FromBt(callback.m_hitNormalWorld));
    // The fraction runs along direction * length, so this is a world distance if direction has
    // unit length: a fraction of 0.25 over a length of 40 gives 10.
    hit.distance = callback.m_closestHitFraction * length;
    hit.collider = callback.collider;
    hit.rigidbody = callback.collider->AttachedRigidbody();
    return true;
}

}  // namespace engine
