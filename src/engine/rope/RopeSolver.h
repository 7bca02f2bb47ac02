#pragma once
// A particle rope stepped by extended position-based dynamics: per step,
// particles move under gravity and their velocity, then a few Gauss-Seidel
// passes satisfy the distance constraints between neighbours (with
// compliance; they pull and never push, as a rope does) and the tether
// constraints (no particle farther from the anchored end than the rest
// length up to it), and the velocities are taken from the corrected
// positions. The same inputs give the same bits: one thread, a fixed order,
// no allocation during a step.
//
// Layout invariant: the active particles occupy indices [0, ActiveCount()),
// the inactive ones follow. Particle 0 is the start end, ActiveCount() - 1
// the end; segment i joins particles i and i + 1. Index-based reads
// (positions, velocities, the active flag) therefore use one index for a
// particle whatever the rope's length, which callers that search the active
// particles and then write a velocity rely on.
//
// An end may be free, fixed (moved only by its owner, through SetEnd), or
// held by a body. A body end couples both ways: the owner places the end
// where the body's point would be at the end of the step if nothing but
// its own motion and gravity acted, with the point's inverse mass K (how it
// answers an impulse, rotation included); the end segment then corrects
// the particle and the body point by their generalized inverse masses, and
// the body point may not be farther from a fixed other end than the rest
// length (the body's tether, which carries a heavy load on light particles
// in one pass). The corrections the body point took, summed over the
// iterations, come back as one impulse (EndImpulse) to apply at the point:
// its velocity image, J = correction / (K dt) along each constraint. It is
// clamped to the body's mass times kMaxEndSpeedChange per step: a hard yank
// otherwise asks for impulses that send a jointed body to infinity. What a
// constraint asks of the body point beyond that clamp the rope gives
// instead (the particle beside the end, a driven particle), so the rope
// stays on a body that cannot follow, such as a limb its joints hold back.
//
// Everything is expressed in one space the owner chooses (the solver
// space); lengths, gravity and the end states must all be in it.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine::rope {

enum class RopeEnd : int { Start = 0, End = 1 };

class RopeSolver {
  public:
    // Speed change one step's end impulse may give a body, in units per second.
    static constexpr float kMaxEndSpeedChange = 5.f;

    struct Settings {
        Vec3 gravity{0, -9.81f, 0};
        // Inverse stiffness of the distance constraints (0: rigid).
        float compliance = 1e-7f;
        int iterations = 8;
        // Fraction of velocity lost per second.
        float damping = 1.f;
        // Fraction of a held body point's velocity taken out per second (as
        // if the body were free; jointed to others it loses less).
        float endDamping = 10.f;
        // Steps a written velocity drives its particle for (see Velocities()):
        // one fixed step of 0.02 s in steps of 0.005 s.
        int drivenSteps = 4;
    };

    // What holds an end for the coming step.
    struct EndState {
        enum class Kind : uint8_t { Free, Fixed, Body };
        Kind kind = Kind::Free;
        // Fixed ends: the point the end sits on. Body ends: the point
        // predicted for the end of the step.
        Vec3 position{0};
        Vec3 velocity{0};  // body ends: the velocity of that point
        // Body ends: the body's inverse mass (the per-step clamp), and the
        // point's velocity change per unit of impulse (dv = K J). A zero K
        // holds the end as a fixed one.
        float inverseMass = 0;
        glm::mat3 pointInverseMass{0};
    };

    // A straight rope of `particleCount` (at least 2) particles from `start`
    // to `end`, `restLength` long (a negative length or NaN counts as 0),
    // each particle of `particleMass`. Room for `capacity` particles is
    // kept (at least particleCount); lengthening beyond it makes more.
    void Build(const Vec3& start, const Vec3& end, int particleCount, float restLength, float particleMass,
               int capacity = 0);

    // Every particle, active or not (the length of Positions()).
    int ParticleCount() const { return static_cast<int>(positions_.size()); }
    int ActiveCount() const { return activeCount_; }
    bool IsActive(int index) const {
        return index >= 0 && index < ParticleCount() && active_[static_cast<size_t>(index)] != 0;
    }

    // Positions and velocities, (x, y, z, 0), one per particle. A velocity
    // written here (one that differs from what the last step left) drives
    // its particle for the next Settings::drivenSteps steps, as a hand that
    // pulls the rope there: the particle moves at that velocity, limited by
    // the rope's length from its fixed end, and the rope's other particles
    // and the bodies it holds follow it (a held body may not be farther from
    // a driven particle than the rope between them). Pinned particles and
    // ends held by something ignore written velocities.
    // The references stay valid until the particle count changes (Build, or
    // ChangeLength beyond the capacity).
    const std::vector<Vec4>& Positions() const { return positions_; }
    std::vector<Vec4>& Velocities() { return velocities_; }
    const std::vector<Vec4>& Velocities() const { return velocities_; }
    Vec3 Position(int index) const { return Vec3(positions_[static_cast<size_t>(index)]); }
    float InverseMass(int index) const { return inverseMass_[static_cast<size_t>(index)]; }
    // 0 pins a particle in place (ends are governed by SetEnd instead).
    void SetInverseMass(int index, float inverseMass);
    // Moves a particle and its previous position (a teleport, no velocity).
    void Teleport(int index, const Vec3& position);

    // Rest length of segment i (between particles i and i + 1).
    float SegmentRestLength(int segment) const { return restLengths_[static_cast<size_t>(segment)]; }
    int SegmentCount() const { return activeCount_ > 0 ? activeCount_ - 1 : 0; }
    // Sum of the active segments' rest lengths, as last set.
    float RestLength() const { return restLength_; }
    // Sum of the active segments' current lengths.
    float CurrentLength() const;
    // Nominal segment length: what lengthening adds per new particle.
    float Resolution() const { return resolution_; }

    // Sets the rest length to `newRestLength` (below 0 counts as 0; NaN or
    // infinity changes nothing) by giving or taking rope at `cursorMu`, the
    // fraction of the rest length from the start where rope is paid out or
    // reeled in. Segments away from the cursor keep their rest lengths;
    // particles are activated or deactivated there so segments stay near
    // the resolution, and the active particles stay first.
    void ChangeLength(float newRestLength, float cursorMu);
    // The segment a cursor at `cursorMu` works on.
    int CursorSegment(float cursorMu) const;

    void SetEnd(RopeEnd end, const EndState& state);
    const EndState& End(RopeEnd end) const { return ends_[static_cast<size_t>(end)]; }
    int EndParticle(RopeEnd end) const { return end == RopeEnd::Start ? 0 : activeCount_ - 1; }

    // One step of `dt` seconds.
    void Step(float dt, const Settings& settings);
    // Impulse the last step gives the body holding `end` (zero for other
    // ends), to be applied at the end's point.
    Vec3 EndImpulse(RopeEnd end) const { return endImpulse_[static_cast<size_t>(end)]; }

    // Whether the layout invariant holds (active particles first, the flag
    // matching the count, finite state).
    bool CheckInvariants() const;

  private:
    void PlaceEnd(int index, const EndState& state, float dt);
    bool HeldByBody(RopeEnd end) const;
    // The generalized inverse mass of a body end along a unit direction.
    float BodyWeight(RopeEnd end, const Vec3& n) const;
    void SolveDistances(float alphaTilde);
    void ComputeTetherLengths();
    // With carryPrevious, previous positions move along (no velocity).
    void SolveTethers(bool carryPrevious);
    void SolveBodyTether(int anchor);
    // Tethers from the driven particles: to the fixed anchor (a hand cannot
    // pull the rope longer) and to the held bodies (which it pulls along).
    void SolveDrivenTethers(int anchor);
    void ResetDrives();
    // Positional impulse a body end may still take this step before its
    // impulse reaches the clamp: corrections past it would never move the
    // body, so the rope gives them instead of leaving the body behind.
    float BodyRoom(RopeEnd end) const;
    // Takes `fraction` of a body point's speed out, as a positional impulse.
    void DampBodyPoint(RopeEnd end, float fraction);
    Vec3 ClampedImpulse(RopeEnd end, float dt) const;
    void InsertParticle(int index, const Vec3& position, const Vec3& previous, const Vec3& velocity);
    void RemoveParticle(int index);
    void RefreshEndMasses();
    int TetherAnchor() const;

    std::vector<Vec4> positions_;
    std::vector<Vec3> previous_;
    std::vector<Vec4> velocities_;
    std::vector<float> inverseMass_;
    std::vector<uint8_t> active_;
    std::vector<float> restLengths_;  // per segment; entries past the active ones unused
    std::vector<float> lambdas_;      // per segment, reset each step
    std::vector<float> tetherLengths_;
    // Rest length from particle 0 to each particle, refreshed each step.
    std::vector<float> along_;
    // Written-velocity detection: what the last step left, and the drives.
    std::vector<Vec4> leftVelocities_;
    std::vector<Vec3> driveVelocity_;
    std::vector<uint8_t> driveLeft_;
    std::vector<float> lentWeight_;
    bool driving_ = false;
    int activeCount_ = 0;
    float restLength_ = 0;
    float resolution_ = 0;
    float particleInverseMass_ = 1;
    EndState ends_[2];
    bool bodyEnd_[2] = {false, false};
    float lastDt_ = 0;
    // Positional impulse (impulse times dt) a body end took this step.
    Vec3 endCorrection_[2] = {Vec3(0), Vec3(0)};
    Vec3 endImpulse_[2] = {Vec3(0), Vec3(0)};
};

}  // namespace engine::rope
