#pragma once
// A simulated rope between two attachments, drawn as a ribbon.
//
// Each end is fastened to an entity at a point in that entity's local
// space, or left free. An entity with a dynamic Rigidbody holds the end as
// a body: the end follows the body's simulated pose and the rope's pull
// goes back as an impulse at the fastening point (see RopeSolver.h), so the
// limb a rope is tied to swings towards it and its joints carry the rest of
// the figure. A kinematic or wholly frozen body, a fastening point that
// joints hold on one (Rigidbody::IsPointHeldStill), or any other entity,
// holds it as a fixed point that follows its pose. Fasten ropes to a limb large
// enough to take the pull (a lower arm at the hand point, not a small hand
// body of its own).
//
// The rope is built from its fields when it wakes (particleCount particles,
// restLength long: 0 takes the gap between the two attachments), then
// stepped once per internal physics step of its scene's world, in a
// substep hook: its particles move with the bodies it holds, in the same
// steps. A rope steps while it is enabled and its entity active.
//
// Spaces. Positions(), RenderablePositions() and Velocities() are in the
// space of the rope entity's parent (world space for a root entity), the
// space the solver works in. The parent is taken as unscaled: a scale
// would scale lengths but not velocities.
//
// Drawing. The rope writes its drawn positions into a LineRenderer on its
// entity each frame (one is added when there is none), as a ribbon
// `thickness` wide in `material` (or the line renderer's default).
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/reflect/Reflect.h"
#include "engine/rope/RopeSolver.h"

namespace engine {

class Entity;
class LineRenderer;
class Material;
class PhysicsWorld;
class Rigidbody;

// One constraint of the rope between neighbouring particles.
struct RopeElement {
    int particle1 = 0;
    int particle2 = 0;
    float restLength = 0;
};

class Rope final : public Behaviour {
  public:
    // Content fields.
    int particleCount = 20;
    float restLength = 0;  // 0: the gap between the attachments at build time
    float thickness = 0.05f;
    float particleMass = 0.05f;
    float compliance = 1e-7f;
    int iterations = 8;
    float damping = 1.f;
    bool useGravity = true;
    // How strongly the rope damps a body it holds (see RopeSolver.h).
    float endDamping = 10.f;
    Ref<Entity> startAttachment;
    Vec3 startPoint{0};  // in the start attachment's local space
    Ref<Entity> endAttachment;
    Vec3 endPoint{0};
    Ref<Material> material;
    Color color{0.86f, 0.6f, 0.3f, 1.f};

    // The current length over the active particles.
    float CalculateLength() const { return solver_.CurrentLength(); }
    // The rest length over the active particles, exactly as last set.
    float RestLength() const { return solver_.RestLength(); }
    // Sets the rest length by adding or removing rope at `cursorMu` (a
    // fraction of the rest length from the start); see RopeCursor.
    void ChangeLength(float newRestLength, float cursorMu);

    // Refreshes Elements() from the solver's constraints (after the rope
    // changed length, its particles and constraints are laid out anew).
    void RebuildElementsFromConstraints();
    const std::vector<RopeElement>& Elements() const { return elements_; }

    // One entry per particle, active or not (inactive ones rest on the
    // end); index i is particle i, and the active particles come first.
    // Drawn positions: between the last two fixed steps' states by
    // Time::FixedInterpolation(), as the bodies are drawn. Valid until the
    // next call or step.
    const std::vector<Vec4>& RenderablePositions();
    // Simulated positions, as of the last substep.
    const std::vector<Vec4>& Positions() const { return solver_.Positions(); }
    // Writable: a velocity written here is the one the particle starts the
    // next substep with. Held ends and pinned particles ignore it. Valid
    // until the rope's particle count changes (a change of length beyond
    // the room it has).
    std::vector<Vec4>& Velocities() { return solver_.Velocities(); }
    bool IsParticleActive(int index) const { return solver_.IsActive(index); }
    int ActiveParticleCount() const { return solver_.ActiveCount(); }
    // The active particle whose simulated position is nearest to a world
    // point; -1 before the rope is built.
    int NearestActiveParticle(const Vec3& worldPoint) const;

    // World space <-> the space of the rope's positions.
    Vec3 ToWorld(const Vec3& solverPoint) const;
    Vec3 FromWorld(const Vec3& worldPoint) const;

    rope::RopeSolver& Solver() { return solver_; }
    const rope::RopeSolver& Solver() const { return solver_; }
    bool IsBuilt() const { return built_; }
    // Builds the rope anew from its fields and attachments now.
    void Build();
    // One substep of the rope and its coupling (what the world's hook runs).
    void Substep(float dt);
    // Writes the drawn positions into the line renderer. LateUpdate does it
    // every frame; whoever steps the physics without the frame (the
    // editor's posing) calls it after its steps.
    void Draw();

    static void Reflect(reflect::Registrar<Rope>& r);

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

  private:
    struct Attachment {
        Entity* entity = nullptr;
        Rigidbody* body = nullptr;
        Vec3 point{0};
    };
    Attachment AttachmentOf(rope::RopeEnd end) const;
    Vec3 AttachmentWorldPoint(const Attachment& a) const;
    // The end's state for a coming step of dt (0: where it is now).
    rope::RopeSolver::EndState EndStateOf(const Attachment& a, float dt) const;
    void ApplyEndImpulse(rope::RopeEnd end, const Attachment& a);
    void Snapshot();

    rope::RopeSolver solver_;
    bool built_ = false;
    std::vector<RopeElement> elements_;
    std::vector<Vec4> fixedStart_;  // positions at the start of the running fixed step
    std::vector<Vec4> renderable_;
    long lastStep_ = -1;
    PhysicsWorld* world_ = nullptr;
    int hook_ = 0;
    LineRenderer* line_ = nullptr;
    std::vector<Vec3> drawn_;
};

}  // namespace engine
