#include "engine/rope/Rope.h"

#include <algorithm>
#include <limits>

#include "engine/core/Entity.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"

namespace engine {

LIMBER_REFLECT_CLASS(Rope, engine::Behaviour);

void Rope::Reflect(reflect::Registrar<Rope>& r) {
    r.Field("particleCount", &Rope::particleCount);
    r.Field("restLength", &Rope::restLength);
    r.Field("thickness", &Rope::thickness);
    r.Field("particleMass", &Rope::particleMass);
    r.Field("compliance", &Rope::compliance);
    r.Field("iterations", &Rope::iterations);
    r.Field("damping", &Rope::damping);
    r.Field("useGravity", &Rope::useGravity);
    r.Field("endDamping", &Rope::endDamping);
    r.Field("startAttachment", &Rope::startAttachment);
    r.Field("startPoint", &Rope::startPoint);
    r.Field("endAttachment", &Rope::endAttachment);
    r.Field("endPoint", &Rope::endPoint);
    r.Field("material", &Rope::material);
    r.Field("color", &Rope::color);
    r.Method("RebuildElementsFromConstraints", &Rope::RebuildElementsFromConstraints);
    r.Button("Rebuild", &Rope::Build);
}

namespace {

// Room kept beyond the built particles, so paying out a little activates
// particles instead of growing every list.
constexpr int kSpareFactor = 2;

}  // namespace

void Rope::Awake() {
    line_ = GetComponent<LineRenderer>();
    if (!line_)
        line_ = GetEntity()->AddComponent<LineRenderer>();
    Build();
}

void Rope::OnEnable() {
    Scene* scene = GetEntity()->GetScene();
    if (!scene)
        return;
    world_ = &PhysicsWorld::For(*scene);
    hook_ = world_->AddSubstepHook([this](float dt) { Substep(dt); });
}

void Rope::OnDisable() {
    Scene* scene = GetEntity()->GetScene();
    // The hook keeps the world alive; still, ask the scene for it rather than
    // trust a pointer held across a scene's teardown.
    if (scene && world_ && PhysicsWorld::Find(*scene) == world_)
        world_->RemoveSubstepHook(hook_);
    world_ = nullptr;
    hook_ = 0;
}

Rope::Attachment Rope::AttachmentOf(rope::RopeEnd end) const {
    Attachment a;
    const bool start = end == rope::RopeEnd::Start;
    a.entity = start ? startAttachment.Get() : endAttachment.Get();
    a.point = start ? startPoint : endPoint;
    if (a.entity) {
        Rigidbody* body = a.entity->GetComponent<Rigidbody>();
        if (body && body->World())
            a.body = body;
    }
    return a;
}

Vec3 Rope::AttachmentWorldPoint(const Attachment& a) const {
    if (a.body)
        return a.body->WorldPointOf(a.point);
    return a.entity->GetTransform().TransformPoint(a.point);
}

rope::RopeSolver::EndState Rope::EndStateOf(const Attachment& a, float dt) const {
    using Kind = rope::RopeSolver::EndState::Kind;
    rope::RopeSolver::EndState s;
    if (!a.entity)
        return s;
    const Vec3 world = AttachmentWorldPoint(a);
    s.position = FromWorld(world);
    // A kinematic or wholly frozen body does not answer the rope, nor does
    // a fastening point that joints hold on such a body (a limb end on a
    // frozen limb): it holds the end like any fixed point. Pulled as a free
    // body, the end would be drawn where the rope wants the body, off the
    // point that the joint keeps in place.
    const bool still = !a.body || a.body->IsPointHeldStill(a.point);
    const glm::mat3 k = still ? glm::mat3(0) : a.body->PointInverseMass(world);
    if (k == glm::mat3(0)) {
        s.kind = Kind::Fixed;
        return s;
    }
    s.kind = Kind::Body;
    const Transform* parent = GetTransform().Parent();
    const glm::mat3 toSolver = parent ? glm::mat3_cast(glm::inverse(parent->Rotation())) : glm::mat3(1);
    const Vec3 v = toSolver * a.body->VelocityAtPoint(world);
    const Vec3 g = a.body->UseGravity() && world_ ? toSolver * world_->Gravity() : Vec3(0);
    s.velocity = v;
    // Where the point goes this step on its own motion and gravity: the
    // rope's constraints are met at the end of the step, so an impulse found
    // there takes the approach speed out instead of adding a correction on
    // top of it.
    s.position += (v + g * dt) * dt;
    s.inverseMass = 1.f / a.body->Mass();
    s.pointInverseMass = toSolver * k * glm::transpose(toSolver);
    return s;
}

void Rope::ApplyEndImpulse(rope::RopeEnd end, const Attachment& a) {
    const Vec3 impulse = solver_.EndImpulse(end);
    if (!a.body || impulse == Vec3(0))
        return;
    const Transform* parent = GetTransform().Parent();
    const Vec3 pull = parent ? parent->TransformDirection(impulse) : impulse;
    // At the fastening point, where the solver found it: the limb swings
    // towards the rope and its joints pass the rest on to the figure.
    a.body->ApplyImpulseAtPoint(pull, AttachmentWorldPoint(a));
}

void Rope::Build() {
    const Attachment s = AttachmentOf(rope::RopeEnd::Start);
    const Attachment e = AttachmentOf(rope::RopeEnd::End);
    const Vec3 here = GetTransform().Position();
    Vec3 from = s.entity ? AttachmentWorldPoint(s) : here;
    Vec3 to = e.entity ? AttachmentWorldPoint(e) : from + math::Down * std::max(restLength, 0.f);
    if (!s.entity && e.entity && restLength > 0)
        from = to + math::Up * restLength;
    const float length = restLength > 0 ? restLength : glm::length(to - from);
    const int count = std::max(particleCount, 2);
    solver_.Build(FromWorld(from), FromWorld(to), count, length, particleMass, count * kSpareFactor);
    solver_.SetEnd(rope::RopeEnd::Start, EndStateOf(s, 0));
    solver_.SetEnd(rope::RopeEnd::End, EndStateOf(e, 0));
    fixedStart_ = solver_.Positions();
    built_ = true;
    RebuildElementsFromConstraints();
    Draw();
}

void Rope::Snapshot() {
    fixedStart_ = solver_.Positions();
}

void Rope::Substep(float dt) {
    if (!built_)
        return;
    const Attachment s = AttachmentOf(rope::RopeEnd::Start);
    const Attachment e = AttachmentOf(rope::RopeEnd::End);
    solver_.SetEnd(rope::RopeEnd::Start, EndStateOf(s, dt));
    solver_.SetEnd(rope::RopeEnd::End, EndStateOf(e, dt));
    // The first substep of a fixed step: what the step starts from is what
    // drawing interpolates from until the next one.
    if (world_ && world_->StepCount() != lastStep_) {
        Snapshot();
        lastStep_ = world_->StepCount();
    }
    rope::RopeSolver::Settings settings;
    const Vec3 g = useGravity && world_ ? world_->Gravity() : (useGravity ? Vec3(0, -9.81f, 0) : Vec3(0));
    const Transform* parent = GetTransform().Parent();
    settings.gravity = parent ? parent->InverseTransformDirection(g) : g;
    settings.compliance = compliance;
    settings.iterations = std::clamp(iterations, 1, 64);
    settings.damping = damping;
    settings.endDamping = endDamping;
    solver_.Step(dt, settings);
    ApplyEndImpulse(rope::RopeEnd::Start, s);
    ApplyEndImpulse(rope::RopeEnd::End, e);
}

void Rope::ChangeLength(float newRestLength, float cursorMu) {
    if (!built_)
        Build();
    solver_.ChangeLength(newRestLength, cursorMu);
    // The particles were laid out anew: interpolating from the old layout
    // would draw particles between unrelated places.
    Snapshot();
}

void Rope::RebuildElementsFromConstraints() {
    elements_.clear();
    for (int s = 0; s < solver_.SegmentCount(); ++s)
        elements_.push_back({s, s + 1, solver_.SegmentRestLength(s)});
}

const std::vector<Vec4>& Rope::RenderablePositions() {
    const std::vector<Vec4>& now = solver_.Positions();
    renderable_.resize(now.size());
    if (fixedStart_.size() != now.size()) {
        renderable_ = now;
        return renderable_;
    }
    const float t = Time::FixedInterpolation();
    for (size_t i = 0; i < now.size(); ++i)
        renderable_[i] = glm::mix(fixedStart_[i], now[i], t);
    return renderable_;
}

int Rope::NearestActiveParticle(const Vec3& worldPoint) const {
    if (!built_)
        return -1;
    const Vec3 p = FromWorld(worldPoint);
    int best = -1;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (int i = 0; i < solver_.ActiveCount(); ++i) {
        const float d = math::SqrMagnitude(solver_.Position(i) - p);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

Vec3 Rope::ToWorld(const Vec3& solverPoint) const {
    const Transform* parent = GetTransform().Parent();
    return parent ? parent->TransformPoint(solverPoint) : solverPoint;
}

Vec3 Rope::FromWorld(const Vec3& worldPoint) const {
    const Transform* parent = GetTransform().Parent();
    return parent ? parent->InverseTransformPoint(worldPoint) : worldPoint;
}

void Rope::LateUpdate() {
    Draw();
}

void Rope::Draw() {
    if (!line_ || !built_)
        return;
    const std::vector<Vec4>& points = RenderablePositions();
    drawn_.resize(static_cast<size_t>(solver_.ActiveCount()));
    for (size_t i = 0; i < drawn_.size(); ++i)
        drawn_[i] = ToWorld(Vec3(points[i]));
    line_->useWorldSpace = true;
    line_->startWidth = line_->endWidth = thickness;
    line_->startColor = line_->endColor = color;
    if (material && line_->SharedMaterial() != material.Get())
        line_->SetSharedMaterial(material.Get());
    line_->SetPositions(drawn_);
}

}  // namespace engine
