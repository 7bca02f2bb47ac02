/*
 * Lets the pointer drag a rope by one of its particles. A coroutine waits for a press, picks the
 * nearest active particle within radius, then sets that particle's velocity at each fixed step
 * until the pointer is let go. The pick and the pull share _particleIndex. Presses have no effect
 * until OnStartMovingRopes has started the coroutine.
 */
#include "rope_v2/RopeMover.h"

#include <algorithm>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "framework/signals/SignalBus.h"
#include "rope_v2/Touched.h"
#include "rope_v2/UtilsContainer.h"

namespace rope_v2 {

LIMBER_REFLECT_CLASS(RopeMover, framework::InjectedMono);

void RopeMover::Reflect(engine::reflect::Registrar<RopeMover>& r) {
    r.Field("ropeActor", &RopeMover::ropeActor);
    r.Field("movingSpeed", &RopeMover::movingSpeed);
    r.Field("radius", &RopeMover::radius);
}

void RopeMover::Initialize() {
    engine::Rope* rope = ropeActor.Get();
    _ropeActorParent = engine::Ref<engine::Transform>(rope ? rope->GetTransform().Parent() : nullptr);
    if (!rope)
        engine::Log::Error("RopeMover on '{}' has no rope to move", GetEntity()->Name());
}

void RopeMover::OnStartMovingRopes() {
    // Stopping first keeps a repeated start from leaving two routines pulling the same rope.
    OnEndMovingRopes();
    _ropeMovingRoutine = StartRoutine(MoveRopeParticles());
}

void RopeMover::OnEndMovingRopes() {
    if (_ropeMovingRoutine)
        StopRoutine(_ropeMovingRoutine);
    _ropeMovingRoutine = {};
}

engine::Routine RopeMover::MoveRopeParticles() {
    for (;;) {
        co_await engine::Until{[] { return engine::Input::GetMouseButtonDown(0); }};
        // A press out of reach stores -1, which the level planner reads as nothing grabbed. A
        // release leaves the last index in place until the next press.
        _particleIndex = OnSetClosestParticle();
        if (_particleIndex < 0)
            continue;
        // The pull after a grab always comes, even for a press released
        // before the next step; later pulls only while the pointer is held.
        bool held = engine::Input::GetMouseButton(0);
        while (held) {
            co_await engine::FixedStep{};
            OnMoveRope();
            held = engine::Input::GetMouseButton(0);
        }
    }
}

int RopeMover::OnSetClosestParticle() {
    engine::Rope* rope = ropeActor.Get();
    if (!rope || !rope->IsBuilt())
        return -1;
    rope->RebuildElementsFromConstraints();

    struct Candidate {
        int index;  // in the rope's solver
        float distance;
    };
    const engine::Vec3 pointer = engine::Input::MousePosition();
    const engine::Vec3 pointerScreen{pointer.x, pointer.y, 0.f};
    const std::vector<engine::Vec4>& drawn = rope->RenderablePositions();
    std::vector<Candidate> kept;
    for (int i = 0; i < static_cast<int>(drawn.size()); ++i) {
        if (!rope->IsParticleActive(i))
            continue;
        const engine::Vec3 world = rope->ToWorld(engine::Vec3(drawn[static_cast<size_t>(i)]));
        // The pointer's z is zero, so the particle's depth adds to the distance: 30 pixels away at
        // depth 40 measures 50, which a radius of 45 rejects.
        const float distance = glm::length(UtilsContainer::CameraWorldToScreenPoint(world) - pointerScreen);
        if (distance < radius)
            kept.push_back({i, distance});
    }
    if (kept.empty())
        return -1;
    // Equal distances keep index order: the first particle met wins.
    const auto nearest =
        std::min_element(kept.begin(), kept.end(),
                         [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    // Sent only when a particle was found, and by each mover for itself, so one press near two
    // ropes can send it twice.
    if (_signalBus)
        _signalBus->Fire(Touched{});
    return nearest->index;
}

void RopeMover::OnMoveRope() {
    engine::Rope* rope = ropeActor.Get();
    if (!rope || _particleIndex < 0 || !rope->IsParticleActive(_particleIndex))
        return;
    const size_t index = static_cast<size_t>(_particleIndex);
    // The index was picked from the drawn positions, so it is checked against both solver arrays
    // before use.
    if (index >= rope->Positions().size() || index >= rope->Velocities().size())
        return;
    const engine::Vec3 p = rope->ToWorld(engine::Vec3(rope->Positions()[index]));
    const engine::Vec3 t = UtilsContainer::ScreenToWorldPoint(p);
    // The pull is aimed in world space; the solver takes velocities in the
    // space of the rope's parent.
    _ropeMovingDirection = rope->FromWorld(t) - rope->FromWorld(p);
    // Replaces the old velocity instead of adding to it. Speed grows with the gap: 0.5 at a
    // movingSpeed of 10 gives 5.
    rope->Velocities()[index] = engine::Vec4(_ropeMovingDirection * movingSpeed, 0.f);
}

}  // namespace rope_v2
