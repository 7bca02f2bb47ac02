/*
 * Turns sphere, box and capsule settings into Bullet shapes and world-unit volumes, and keeps a
 * collider enrolled in its scene's physics world while it is enabled. Setters store the value and
 * go through MarkChanged, which flags the collider and marks the world dirty; they build nothing
 * themselves. Volume and MakeShape take the scale as an argument and read the current fields, so
 * they give results for whatever scale the caller passes.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include <btBulletCollisionCommon.h>

#include "engine/core/Entity.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

LIMBER_REFLECT_CLASS(Collider, engine::Behaviour);
LIMBER_REFLECT_CLASS(SphereCollider, engine::Collider);
LIMBER_REFLECT_CLASS(CapsuleCollider, engine::Collider);
LIMBER_REFLECT_CLASS(BoxCollider, engine::Collider);

void Collider::Reflect(reflect::Registrar<Collider>& r) {
    r.Field("center", &Collider::center_);
    r.Field("isTrigger", &Collider::isTrigger_);
}

Collider::~Collider() {
    Leave();
}

void Collider::OnEnable() {
    // A collider already in a world is not added twice, and an entity without a scene has no world
    // to join.
    if (world_ || !GetEntity()->GetScene())
        return;
    PhysicsWorld::For(*GetEntity()->GetScene()).AddCollider(this);
}

void Collider::OnDisable() {
    Leave();
}

void Collider::Leave() {
    // Reached from both OnDisable and the destructor, so it has to accept a collider that is in no
    // world.
    if (world_)
        world_->RemoveCollider(this);
}

void Collider::MarkChanged() {
    // Set even outside a world, so a change made while disabled is still on record when the
    // collider joins one.
    changed_ = true;
    if (world_)
        world_->MarkDirty();
}

void Collider::SetCenter(const Vec3& center) {
    center_ = center;
    MarkChanged();
}

void Collider::SetIsTrigger(bool trigger) {
    isTrigger_ = trigger;
    MarkChanged();
}

Rigidbody* Collider::AttachedRigidbody() const {
    if (world_) {
        // The world resolves attached_, so it is refreshed before the pointer is read. Outside a
        // world the hierarchy is searched instead.
        world_->Refresh();
        return attached_;
    }
    return GetEntity()->GetComponentInParent<Rigidbody>();
}

// --- shapes ---------------------------------------------------------------------

namespace {
// Lower bound in world units; a zero size or scale would otherwise give a degenerate shape and a
// zero volume.
constexpr float kMinSize = 1e-4f;
constexpr float kPi = 3.14159265358979f;
}  // namespace

void SphereCollider::Reflect(reflect::Registrar<SphereCollider>& r) {
    r.Field("radius", &SphereCollider::radius_);
}

void SphereCollider::SetRadius(float radius) {
    radius_ = radius;
    MarkChanged();
}

float SphereCollider::Volume(const Vec3& scale) const {
    // A sphere cannot stretch, so the largest scale component counts: radius 0.5 at scale (1, 2,
    // 3) gives 1.5.
    const float r = std::max(std::abs(radius_) * std::max({scale.x, scale.y, scale.z}), kMinSize);
    return 4.f / 3.f * kPi * r * r * r;
}

btCollisionShape* SphereCollider::MakeShape(const Vec3& scale) const {
    // Must stay the same radius as in Volume, or the mass share would no longer fit the shape.
    return new btSphereShape(std::max(std::abs(radius_) * std::max({scale.x, scale.y, scale.z}), kMinSize));
}

void BoxCollider::Reflect(reflect::Registrar<BoxCollider>& r) {
    r.Field("size", &BoxCollider::size_);
}

void BoxCollider::SetSize(const Vec3& size) {
    size_ = size;
    MarkChanged();
}

float BoxCollider::Volume(const Vec3& scale) const {
    // The floor applies per axis, so a flat box of size (2, 0, 1) at scale 1 still has volume
    // 0.0002.
    const Vec3 s = glm::max(glm::abs(size_) * scale, Vec3(kMinSize));
    return s.x * s.y * s.z;
}

btCollisionShape* BoxCollider::MakeShape(const Vec3& scale) const {
    // btBoxShape takes half extents: size 2 at scale 3 gives 3. The smallest one also limits the
    // margin: 0.01 gives 0.005, while 0.02 or more gives the full 0.01.
    const Vec3 half = glm::max(glm::abs(size_) * scale * 0.5f, Vec3(kMinSize));
    auto* box = new btBoxShape(btVector3(half.x, half.y, half.z));
    // The default margin would round small boxes; keep the edges where they are drawn.
    box->setMargin(std::min(0.01f, std::min({half.x, half.y, half.z}) * 0.5f));
    return box;
}

void CapsuleCollider::Reflect(reflect::Registrar<CapsuleCollider>& r) {
    r.Field("radius", &CapsuleCollider::radius_);
    r.Field("height", &CapsuleCollider::height_);
    r.Field("direction", &CapsuleCollider::direction_);
}

void CapsuleCollider::SetRadius(float radius) {
    radius_ = radius;
    MarkChanged();
}

void CapsuleCollider::SetHeight(float height) {
    height_ = height;
    MarkChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    // Writing the reflected field bypasses this clamp, so the code that uses direction_ clamps
    // again.
    direction_ = std::clamp(axis, 0, 2);
    MarkChanged();
}

namespace {
// Radius and cylinder length in world units for a capsule along `axis`.
void CapsuleExtent(float radius, float height, int axis, const Vec3& scale, float& r, float& length) {
    const int a = std::clamp(axis, 0, 2);
    const float along = scale[a];
    // The two axes other than `a`, wrapping round: for axis 1 these are z and x. The cross-section
    // stays circular, so the larger scale wins.
    const float across = std::max(scale[(a + 1) % 3], scale[(a + 2) % 3]);
    r = std::max(std::abs(radius) * across, kMinSize);
    // Height includes both caps. Radius 0.5, height 2, axis 1 and scale (1, 3, 2) give r = 1 and
    // length = 6 - 2 = 4. A height below the diameter gives 0, which leaves a sphere.
    length = std::max(std::abs(height) * along - 2.f * r, 0.f);
}
}  // namespace

float CapsuleCollider::Volume(const Vec3& scale) const {
    float r = 0, length = 0;
    CapsuleExtent(radius_, height_, direction_, scale, r, length);
    // Cylinder plus the two caps as one sphere, with pi r² factored out; the defaults at scale 1
    // give about 1.31.
    return kPi * r * r * (length + 4.f / 3.f * r);
}

btCollisionShape* CapsuleCollider::MakeShape(const Vec3& scale) const {
    float r = 0, length = 0;
    CapsuleExtent(radius_, height_, direction_, scale, r, length);
    // Bullet's capsules take the cylinder length without the caps, which is what CapsuleExtent
    // returns; the plain class lies along y.
    switch (std::clamp(direction_, 0, 2)) {
        case 0:
            return new btCapsuleShapeX(r, length);
        case 2:
            return new btCapsuleShapeZ(r, length);
        default:
            return new btCapsuleShape(r, length);
    }
}

}  // namespace engine
