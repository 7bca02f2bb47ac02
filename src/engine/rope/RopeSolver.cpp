#include "engine/rope/RopeSolver.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace engine::rope {

namespace {

// Lengthening splits the cursor's segment once it is this many resolutions
// long; shortening merges it with a neighbour below kMergeBelow. The gap
// between the two keeps a segment from being split and merged in turn.
constexpr float kSplitAbove = 1.5f;
constexpr float kMergeBelow = 0.5f;
// A rope paid out without end keeps this many particles at most; beyond it
// the cursor's segment grows instead (the length is still exact).
constexpr int kMaxParticles = 4096;
// Resolution of a rope built with no length and no gap between its ends.
constexpr float kFallbackResolution = 0.1f;
// Below this a direction is not defined; the constraint waits a step.
constexpr float kTinyLength = 1e-7f;

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

Vec3 Xyz(const Vec4& v) {
    return Vec3(v);
}

}  // namespace

void RopeSolver::Build(const Vec3& start, const Vec3& end, int particleCount, float restLength,
                       float particleMass, int capacity) {
    const int n = std::clamp(particleCount, 2, kMaxParticles);
    const int cap = std::clamp(capacity, n, kMaxParticles);
    const float length = std::isfinite(restLength) ? std::max(restLength, 0.f) : 0.f;
    positions_.assign(static_cast<size_t>(cap), Vec4(start, 0));
    previous_.assign(static_cast<size_t>(cap), start);
    velocities_.assign(static_cast<size_t>(cap), Vec4(0));
    particleInverseMass_ = particleMass > 0 && std::isfinite(particleMass) ? 1.f / particleMass : 1.f;
    inverseMass_.assign(static_cast<size_t>(cap), particleInverseMass_);
    active_.assign(static_cast<size_t>(cap), 0);
    restLengths_.assign(static_cast<size_t>(cap), 0.f);
    lambdas_.assign(static_cast<size_t>(cap), 0.f);
    tetherLengths_.assign(static_cast<size_t>(cap), 0.f);
    activeCount_ = n;
    const float segment = length / static_cast<float>(n - 1);
    for (int i = 0; i < n; ++i) {
        const Vec3 p = start + (end - start) * (static_cast<float>(i) / (n - 1));
        positions_[static_cast<size_t>(i)] = Vec4(p, 0);
        previous_[static_cast<size_t>(i)] = p;
        active_[static_cast<size_t>(i)] = 1;
        if (i < n - 1)
            restLengths_[static_cast<size_t>(i)] = segment;
    }
    restLength_ = length;
    const float gap = glm::length(end - start) / static_cast<float>(n - 1);
    resolution_ = segment > 0 ? segment : (gap > 0 ? gap : kFallbackResolution);
    endImpulse_[0] = endImpulse_[1] = Vec3(0);
    RefreshEndMasses();
    ResetDrives();
}

void RopeSolver::ResetDrives() {
    // A changed particle list (built, lengthened, shortened) starts with no
    // drive: indices moved, and a drive belongs to the particle it was for.
    leftVelocities_ = velocities_;
    driveVelocity_.assign(velocities_.size(), Vec3(0));
    driveLeft_.assign(velocities_.size(), 0);
    lentWeight_.assign(velocities_.size(), 0.f);
    along_.assign(velocities_.size(), 0.f);
    driving_ = false;
}

void RopeSolver::SetInverseMass(int index, float inverseMass) {
    if (index < 0 || index >= ParticleCount())
        return;
    inverseMass_[static_cast<size_t>(index)] = std::max(inverseMass, 0.f);
    RefreshEndMasses();
}

void RopeSolver::Teleport(int index, const Vec3& position) {
    if (index < 0 || index >= ParticleCount())
        return;
    positions_[static_cast<size_t>(index)] = Vec4(position, 0);
    previous_[static_cast<size_t>(index)] = position;
}

float RopeSolver::CurrentLength() const {
    float length = 0;
    for (int i = 0; i + 1 < activeCount_; ++i)
        length += glm::length(Position(i + 1) - Position(i));
    return length;
}

void RopeSolver::SetEnd(RopeEnd end, const EndState& state) {
    EndState& slot = ends_[static_cast<size_t>(end)];
    const bool released = slot.kind != EndState::Kind::Free && state.kind == EndState::Kind::Free;
    slot = state;
    if (released && activeCount_ > 0)
        inverseMass_[static_cast<size_t>(EndParticle(end))] = particleInverseMass_;
    RefreshEndMasses();
}

void RopeSolver::RefreshEndMasses() {
    if (activeCount_ < 1)
        return;
    if (ends_[0].kind != EndState::Kind::Free)
        inverseMass_[0] = 0;
    if (ends_[1].kind != EndState::Kind::Free)
        inverseMass_[static_cast<size_t>(activeCount_ - 1)] = 0;
}

int RopeSolver::TetherAnchor() const {
    using Kind = EndState::Kind;
    const Kind start = ends_[0].kind;
    const Kind end = ends_[1].kind;
    // The tether hangs from a fixed end where there is one: that is what the
    // rope's weight and load really hang from.
    if (start != Kind::Free && (start == Kind::Fixed || end != Kind::Fixed))
        return 0;
    if (end != Kind::Free)
        return activeCount_ - 1;
    return -1;
}

void RopeSolver::PlaceEnd(int index, const EndState& state, float dt) {
    const auto i = static_cast<size_t>(index);
    const Vec3 was = Xyz(positions_[i]);
    previous_[i] = was;
    positions_[i] = Vec4(state.position, 0);
    const Vec3 v = state.kind == EndState::Kind::Body ? state.velocity : (state.position - was) / dt;
    velocities_[i] = Vec4(Finite(v) ? v : Vec3(0), 0);
}

bool RopeSolver::HeldByBody(RopeEnd end) const {
    const EndState& state = ends_[static_cast<size_t>(end)];
    return state.kind == EndState::Kind::Body && activeCount_ >= 2 && state.pointInverseMass != glm::mat3(0);
}

float RopeSolver::BodyWeight(RopeEnd end, const Vec3& n) const {
    // K is symmetric positive semi-definite for a real body; a negative
    // value could only come from a malformed K and would push, not pull.
    return std::max(glm::dot(n, ends_[static_cast<size_t>(end)].pointInverseMass * n), 0.f);
}

void RopeSolver::Step(float dt, const Settings& settings) {
    endImpulse_[0] = endImpulse_[1] = Vec3(0);
    endCorrection_[0] = endCorrection_[1] = Vec3(0);
    if (activeCount_ < 1 || !(dt > 0))
        return;
    lastDt_ = dt;
    bodyEnd_[0] = HeldByBody(RopeEnd::Start);
    bodyEnd_[1] = HeldByBody(RopeEnd::End);
    const float keep = std::max(0.f, 1.f - settings.damping * dt);
    if (leftVelocities_.size() != velocities_.size())
        ResetDrives();
    driving_ = false;
    for (int i = 0; i < activeCount_; ++i) {
        const auto k = static_cast<size_t>(i);
        const Vec3 written = Xyz(velocities_[k]);
        if (written != Xyz(leftVelocities_[k]) && Finite(written) && inverseMass_[k] > 0) {
            driveVelocity_[k] = written;
            driveLeft_[k] = static_cast<uint8_t>(std::clamp(settings.drivenSteps, 0, 255));
        }
        driving_ = driving_ || driveLeft_[k] > 0;
    }
    for (int i = 0; i < activeCount_; ++i) {
        const auto k = static_cast<size_t>(i);
        const bool isStart = i == 0;
        const bool isEnd = i == activeCount_ - 1;
        const EndState* holder = nullptr;
        if (isStart && ends_[0].kind != EndState::Kind::Free)
            holder = &ends_[0];
        else if (isEnd && ends_[1].kind != EndState::Kind::Free)
            holder = &ends_[1];
        if (holder) {
            PlaceEnd(i, *holder, dt);
            continue;
        }
        const Vec3 p = Xyz(positions_[k]);
        previous_[k] = p;
        if (inverseMass_[k] == 0) {
            velocities_[k] = Vec4(0);
            continue;
        }
        if (driveLeft_[k] > 0) {
            // Moved by what drives it; the constraints move the others.
            positions_[k] = Vec4(p + driveVelocity_[k] * dt, 0);
            continue;
        }
        Vec3 v = Xyz(velocities_[k]);
        // A velocity written from outside may be anything; one bad value
        // would spread through the rope to the bodies it holds.
        if (!Finite(v))
            v = Vec3(0);
        v = (v + settings.gravity * dt) * keep;
        positions_[k] = Vec4(p + v * dt, 0);
    }
    // Driven particles take no correction from their neighbours while the
    // constraints are solved: their weight is lent out and given back below.
    std::vector<float>& weights = inverseMass_;
    if (driving_) {
        for (int i = 0; i < activeCount_; ++i) {
            const auto k = static_cast<size_t>(i);
            if (driveLeft_[k] > 0) {
                lentWeight_[k] = weights[k];
                weights[k] = 0;
            }
        }
    }

    std::fill(lambdas_.begin(), lambdas_.end(), 0.f);
    const int anchor = TetherAnchor();
    ComputeTetherLengths();
    const float alphaTilde = std::max(settings.compliance, 0.f) / (dt * dt);
    const int iterations = std::max(settings.iterations, 1);
    if (driving_) {
        float along = 0;
        for (int i = 0; i < activeCount_; ++i) {
            along_[static_cast<size_t>(i)] = along;
            if (i + 1 < activeCount_)
                along += restLengths_[static_cast<size_t>(i)];
        }
    }
    for (int it = 0; it < iterations; ++it) {
        if (driving_)
            SolveDrivenTethers(anchor);
        SolveDistances(alphaTilde);
        if (anchor >= 0) {
            SolveTethers(false);
            SolveBodyTether(anchor);
        }
    }
    if (driving_) {
        for (int i = 0; i < activeCount_; ++i) {
            const auto k = static_cast<size_t>(i);
            if (driveLeft_[k] > 0) {
                weights[k] = lentWeight_[k];
                --driveLeft_[k];
            }
        }
    }

    for (int i = 0; i < activeCount_; ++i) {
        const auto k = static_cast<size_t>(i);
        const bool held = (i == 0 && ends_[0].kind != EndState::Kind::Free) ||
                          (i == activeCount_ - 1 && ends_[1].kind != EndState::Kind::Free);
        if (held || inverseMass_[k] == 0)
            continue;
        velocities_[k] = Vec4((Xyz(positions_[k]) - previous_[k]) / dt, 0);
    }
    for (int k = 0; k < 2; ++k)
        if (bodyEnd_[k])
            DampBodyPoint(static_cast<RopeEnd>(k), std::min(1.f, std::max(settings.endDamping, 0.f) * dt));
    endImpulse_[0] = ClampedImpulse(RopeEnd::Start, dt);
    endImpulse_[1] = ClampedImpulse(RopeEnd::End, dt);
    std::copy(velocities_.begin(), velocities_.end(), leftVelocities_.begin());
}

void RopeSolver::SolveDrivenTethers(int anchor) {
    const bool fixedAnchor = anchor >= 0 && ends_[anchor == 0 ? 0 : 1].kind == EndState::Kind::Fixed;
    for (int i = 0; i < activeCount_; ++i) {
        const auto k = static_cast<size_t>(i);
        if (driveLeft_[k] == 0)
            continue;
        Vec3 p = Xyz(positions_[k]);
        if (fixedAnchor) {
            const Vec3 origin = Position(anchor);
            const Vec3 d = p - origin;
            const float len = glm::length(d);
            const float limit = tetherLengths_[k];
            if (len > limit && len > kTinyLength) {
                p = origin + d * (limit / len);
                positions_[k] = Vec4(p, 0);
            }
        }
        for (int end = 0; end < 2; ++end) {
            if (!bodyEnd_[end])
                continue;
            const int e = EndParticle(static_cast<RopeEnd>(end));
            const Vec3 q = Position(e);
            const Vec3 d = q - p;
            const float len = glm::length(d);
            const float limit = std::abs(along_[static_cast<size_t>(e)] - along_[k]);
            if (!(len > limit) || len < kTinyLength)
                continue;
            const Vec3 n = d / len;
            const float w = BodyWeight(static_cast<RopeEnd>(end), n);
            if (!(w > 0))
                continue;
            // The body point takes the correction, as far as this step's
            // impulse may move it; a hand cannot pull a rope farther than the
            // limb it is tied to follows, so the driven particle gives the rest.
            const float take = std::min((len - limit) / w, BodyRoom(static_cast<RopeEnd>(end)));
            endCorrection_[static_cast<size_t>(end)] -= n * take;
            const float moved = w * take;
            positions_[static_cast<size_t>(e)] = Vec4(q - n * moved, 0);
            p += n * (len - limit - moved);
            positions_[k] = Vec4(p, 0);
        }
    }
}

void RopeSolver::SolveDistances(float alphaTilde) {
    for (int i = 0; i + 1 < activeCount_; ++i) {
        const auto a = static_cast<size_t>(i);
        const auto b = a + 1;
        const Vec3 pa = Xyz(positions_[a]);
        const Vec3 pb = Xyz(positions_[b]);
        const Vec3 d = pb - pa;
        const float len = glm::length(d);
        if (len < kTinyLength)
            continue;
        const Vec3 n = d / len;
        const bool bodyA = i == 0 && bodyEnd_[0];
        const bool bodyB = i + 2 == activeCount_ && bodyEnd_[1];
        const float wa = bodyA ? BodyWeight(RopeEnd::Start, n) : inverseMass_[a];
        const float wb = bodyB ? BodyWeight(RopeEnd::End, n) : inverseMass_[b];
        const float wSum = wa + wb;
        if (wSum <= 0)
            continue;
        const float c = len - restLengths_[a];
        // A rope pulls and never pushes: the multiplier stays on the
        // pulling side. Rope paid out between two particles is slack until
        // it hangs straight, instead of pushing them apart.
        const float next = std::min(lambdas_[a] + (-c - alphaTilde * lambdas_[a]) / (wSum + alphaTilde), 0.f);
        const float dLambda = next - lambdas_[a];
        lambdas_[a] = next;
        // A body end's particle stands for the body point: its move is the
        // body's share, K P along n, of the positional impulse P, as far as
        // this step's impulse may move the body; the particle beside it takes
        // up the rest, so the rope stays on a body that cannot follow.
        float shareA = dLambda;
        float shareB = dLambda;
        if (bodyA)
            shareA = -std::min(-dLambda, BodyRoom(RopeEnd::Start));
        if (bodyB)
            shareB = -std::min(-dLambda, BodyRoom(RopeEnd::End));
        const float closing = wSum * dLambda;
        const float byA = bodyA ? wa * shareA : (bodyB && wa > 0 ? closing - wb * shareB : wa * dLambda);
        const float byB = bodyB ? wb * shareB : (bodyA && wb > 0 ? closing - wa * shareA : wb * dLambda);
        positions_[a] = Vec4(pa - n * byA, 0);
        positions_[b] = Vec4(pb + n * byB, 0);
        if (bodyA)
            endCorrection_[0] -= n * shareA;
        if (bodyB)
            endCorrection_[1] += n * shareB;
    }
}

void RopeSolver::ComputeTetherLengths() {
    const int anchor = TetherAnchor();
    if (anchor < 0)
        return;
    // Rest length between the anchor and each particle.
    float along = 0;
    if (anchor == 0) {
        for (int i = 0; i < activeCount_; ++i) {
            tetherLengths_[static_cast<size_t>(i)] = along;
            if (i + 1 < activeCount_)
                along += restLengths_[static_cast<size_t>(i)];
        }
    } else {
        for (int i = activeCount_ - 1; i >= 0; --i) {
            tetherLengths_[static_cast<size_t>(i)] = along;
            if (i > 0)
                along += restLengths_[static_cast<size_t>(i - 1)];
        }
    }
}

void RopeSolver::SolveTethers(bool carryPrevious) {
    const int anchor = TetherAnchor();
    const Vec3 origin = Position(anchor);
    for (int i = 0; i < activeCount_; ++i) {
        const auto k = static_cast<size_t>(i);
        if (i == anchor || inverseMass_[k] == 0)
            continue;
        const Vec3 p = Xyz(positions_[k]);
        const Vec3 d = p - origin;
        const float len = glm::length(d);
        const float limit = tetherLengths_[k];
        if (len > limit && len > kTinyLength) {
            const Vec3 to = origin + d * (limit / len);
            positions_[k] = Vec4(to, 0);
            if (carryPrevious)
                previous_[k] += to - p;
        }
    }
}

void RopeSolver::SolveBodyTether(int anchor) {
    // Only a fixed anchor carries a body: a rope between two bodies, or from
    // a body to a free end, has nothing to hang the load from.
    if (ends_[static_cast<size_t>(anchor == 0 ? 0 : 1)].kind != EndState::Kind::Fixed)
        return;
    const RopeEnd far = anchor == 0 ? RopeEnd::End : RopeEnd::Start;
    if (!bodyEnd_[static_cast<size_t>(far)])
        return;
    const int e = EndParticle(far);
    const Vec3 origin = Position(anchor);
    const Vec3 p = Position(e);
    const Vec3 d = p - origin;
    const float len = glm::length(d);
    const float limit = tetherLengths_[static_cast<size_t>(e)];
    if (!(len > limit) || len < kTinyLength)
        return;
    const Vec3 n = d / len;
    const float w = BodyWeight(far, n);
    if (!(w > 0))
        return;
    // The anchor does not move: the body point takes the correction, as far
    // as this step's impulse may move it.
    const float take = std::min((len - limit) / w, BodyRoom(far));
    endCorrection_[static_cast<size_t>(far)] -= n * take;
    positions_[static_cast<size_t>(e)] = Vec4(origin + n * (len - w * take), 0);
}

float RopeSolver::BodyRoom(RopeEnd end) const {
    const auto k = static_cast<size_t>(end);
    const EndState& state = ends_[k];
    if (!(state.inverseMass > 0))
        return 0.f;
    // The step's positional impulse may reach the clamp of ClampedImpulse;
    // what was spent in other directions counts in full.
    const float budget = kMaxEndSpeedChange * lastDt_ / state.inverseMass;
    return std::max(budget - glm::length(endCorrection_[k]), 0.f);
}

void RopeSolver::DampBodyPoint(RopeEnd end, float fraction) {
    const auto k = static_cast<size_t>(end);
    const Vec3 v = ends_[k].velocity;
    const float speed = glm::length(v);
    if (!(fraction > 0) || !(speed > kTinyLength) || !std::isfinite(speed))
        return;
    const Vec3 n = v / speed;
    const float w = BodyWeight(end, n);
    if (!(w > 0))
        return;
    // The rope damps the point it holds: a hung figure's sway then dies
    // down instead of swinging on around joints that barely dissipate.
    endCorrection_[k] -= n * (fraction * speed / w) * lastDt_;
}

Vec3 RopeSolver::ClampedImpulse(RopeEnd end, float dt) const {
    const auto k = static_cast<size_t>(end);
    const EndState& state = ends_[k];
    if (!bodyEnd_[k] || !(state.inverseMass > 0))
        return Vec3(0);
    const Vec3 impulse = endCorrection_[k] / dt;
    const float limit = kMaxEndSpeedChange / state.inverseMass;
    const float size = glm::length(impulse);
    const Vec3 out = size > limit ? impulse * (limit / size) : impulse;
    return Finite(out) ? out : Vec3(0);
}

int RopeSolver::CursorSegment(float cursorMu) const {
    const int segments = SegmentCount();
    if (segments <= 1)
        return 0;
    const float mu = std::isfinite(cursorMu) ? std::clamp(cursorMu, 0.f, 1.f) : 0.f;
    const float target = mu * restLength_;
    float along = 0;
    for (int s = 0; s < segments; ++s) {
        along += restLengths_[static_cast<size_t>(s)];
        if (target < along)
            return s;
    }
    return segments - 1;
}

void RopeSolver::ChangeLength(float newRestLength, float cursorMu) {
    if (!std::isfinite(newRestLength) || activeCount_ < 2)
        return;
    const float wanted = std::max(newRestLength, 0.f);
    int c = CursorSegment(cursorMu);
    float others = 0;
    for (int s = 0; s < SegmentCount(); ++s)
        if (s != c)
            others += restLengths_[static_cast<size_t>(s)];
    float rest = wanted - others;

    // Reeling in: take the cursor's neighbours' rope until the cursor's
    // segment is long enough again, never touching the end particles.
    while (rest < kMergeBelow * resolution_ && activeCount_ > 2) {
        if (c + 1 < activeCount_ - 1) {
            rest += restLengths_[static_cast<size_t>(c + 1)];
            RemoveParticle(c + 1);
        } else {
            rest += restLengths_[static_cast<size_t>(c - 1)];
            RemoveParticle(c);
            --c;
        }
    }
    // Paying out: new particles appear on the cursor's segment, each
    // taking one resolution of it on the far side.
    while (rest > kSplitAbove * resolution_ && activeCount_ < kMaxParticles) {
        const auto a = static_cast<size_t>(c);
        const auto b = a + 1;
        const float t = (rest - resolution_) / rest;
        const Vec3 p = glm::mix(Xyz(positions_[a]), Xyz(positions_[b]), t);
        const Vec3 prev = glm::mix(previous_[a], previous_[b], t);
        const Vec3 v = glm::mix(Xyz(velocities_[a]), Xyz(velocities_[b]), t);
        InsertParticle(c + 1, p, prev, v);
        restLengths_[b] = resolution_;
        rest -= resolution_;
    }
    restLengths_[static_cast<size_t>(c)] = std::max(rest, 0.f);
    restLength_ = wanted;
    // Rope taken in at the cursor draws the rest of it along at once: the
    // particles move within reach of the anchor as a teleport, with their
    // velocities kept. Left to the step, the same correction would become a
    // velocity and whip the rope past its anchor.
    if (TetherAnchor() >= 0) {
        ComputeTetherLengths();
        SolveTethers(true);
    }
}

void RopeSolver::InsertParticle(int index, const Vec3& position, const Vec3& previous, const Vec3& velocity) {
    if (activeCount_ == ParticleCount()) {
        const Vec4 parked = positions_.back();
        positions_.push_back(parked);
        previous_.push_back(Vec3(parked));
        velocities_.push_back(Vec4(0));
        inverseMass_.push_back(particleInverseMass_);
        active_.push_back(0);
        restLengths_.push_back(0);
        lambdas_.push_back(0);
        tetherLengths_.push_back(0);
    }
    const auto at = static_cast<size_t>(index);
    const auto count = static_cast<size_t>(activeCount_);
    const auto shiftUp = [&](auto& v) {
        std::copy_backward(v.begin() + static_cast<std::ptrdiff_t>(at),
                           v.begin() + static_cast<std::ptrdiff_t>(count),
                           v.begin() + static_cast<std::ptrdiff_t>(count + 1));
    };
    shiftUp(positions_);
    shiftUp(previous_);
    shiftUp(velocities_);
    shiftUp(inverseMass_);
    // Segment index-1 becomes two: index-1 (old particle, new one) and
    // index (new one, old particle index).
    shiftUp(restLengths_);
    positions_[at] = Vec4(position, 0);
    previous_[at] = previous;
    velocities_[at] = Vec4(velocity, 0);
    inverseMass_[at] = particleInverseMass_;
    active_[count] = 1;
    ++activeCount_;
    RefreshEndMasses();
    ResetDrives();
}

void RopeSolver::RemoveParticle(int index) {
    const auto at = static_cast<size_t>(index);
    const auto count = static_cast<size_t>(activeCount_);
    const auto shiftDown = [&](auto& v) {
        std::copy(v.begin() + static_cast<std::ptrdiff_t>(at + 1),
                  v.begin() + static_cast<std::ptrdiff_t>(count),
                  v.begin() + static_cast<std::ptrdiff_t>(at));
    };
    shiftDown(positions_);
    shiftDown(previous_);
    shiftDown(velocities_);
    shiftDown(inverseMass_);
    shiftDown(restLengths_);
    --activeCount_;
    const auto freed = static_cast<size_t>(activeCount_);
    // A deactivated particle rests on the end, so a list of every
    // particle's position draws nothing stray.
    positions_[freed] = positions_[freed - 1];
    previous_[freed] = Vec3(positions_[freed - 1]);
    velocities_[freed] = Vec4(0);
    inverseMass_[freed] = particleInverseMass_;
    active_[freed] = 0;
    restLengths_[freed] = 0;
    RefreshEndMasses();
    ResetDrives();
}

bool RopeSolver::CheckInvariants() const {
    const int n = ParticleCount();
    if (activeCount_ < 0 || activeCount_ > n)
        return false;
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<size_t>(i);
        if ((active_[k] != 0) != (i < activeCount_))
            return false;
        if (!Finite(Xyz(positions_[k])) || !Finite(Xyz(velocities_[k])))
            return false;
    }
    for (int s = 0; s < SegmentCount(); ++s)
        if (!(restLengths_[static_cast<size_t>(s)] >= 0))
            return false;
    return true;
}

}  // namespace engine::rope
