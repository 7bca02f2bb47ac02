#include "editor/ScenePosing.h"

#include <limits>
#include <vector>

#include "editor/ScenePicking.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ik/FullBodyIK.h"
#include "engine/ik/IkSystem.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/Camera.h"
#include "engine/rope/Rope.h"

namespace editor {
namespace {

// Every component of type T on an active entity of `scene` that is enabled,
// in hierarchy order.
template <typename T>
std::vector<T*> ActiveOfType(const engine::Scene& scene) {
    std::vector<T*> found;
    std::vector<engine::Entity*> stack(scene.RootEntities().rbegin(), scene.RootEntities().rend());
    while (!stack.empty()) {
        engine::Entity* e = stack.back();
        stack.pop_back();
        if (!e->ActiveInHierarchy())
            continue;
        for (T* c : e->GetComponents<T>())
            if (c->Enabled())
                found.push_back(c);
        const auto& children = e->GetTransform().Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back((*it)->GetEntity());
    }
    return found;
}

// The frame's cap on fixed steps, so a stalled frame does not run a burst.
constexpr int kMaxFixedSteps = 5;

// Drives `particle` of `rope` towards `target` (world) for the next fixed
// step, as a finger on it would.
void Pull(engine::Rope& rope, int particle, const engine::Vec3& target) {
    if (!rope.IsBuilt() || !rope.IsParticleActive(particle) ||
        static_cast<size_t>(particle) >= rope.Velocities().size())
        return;
    // Aimed in world space; the solver takes velocities in the space of the
    // rope's parent.
    const size_t i = static_cast<size_t>(particle);
    const engine::Vec3 at = rope.ToWorld(engine::Vec3(rope.Positions()[i]));
    const engine::Vec3 pull = rope.FromWorld(target) - rope.FromWorld(at);
    rope.Velocities()[i] = engine::Vec4(pull * ScenePoser::kPullSpeed, 0.f);
}

}  // namespace

engine::Entity* PoseGoalFor(const engine::Scene& scene, engine::Entity* picked) {
    if (!picked)
        return nullptr;
    const engine::Transform& at = picked->GetTransform();
    for (engine::ik::FullBodyIK* ik : ActiveOfType<engine::ik::FullBodyIK>(scene)) {
        for (int p = 0; p < engine::ik::kBodyPartCount; ++p) {
            const engine::ik::IkLimb& limb = ik->Limb(static_cast<engine::ik::BodyPart>(p));
            engine::Entity* goal = limb.goal.Get();
            if (!goal || limb.weight <= 0.f)
                continue;
            if (at.IsChildOf(&goal->GetTransform()))
                return goal;
            // The limb's own bones (end, lower, upper) and what hangs below
            // them: the figure's meshes are children of its bones.
            const engine::Transform* bone = ik->GetTransform().Find(limb.end);
            for (int depth = 0; bone && depth < 3; ++depth, bone = bone->Parent())
                if (at.IsChildOf(bone))
                    return goal;
        }
    }
    return nullptr;
}

bool ScenePoser::Press(const engine::Scene& scene, engine::Camera& camera, engine::Vec2 screenPoint) {
    Release();
    camera_ = &camera;
    // Ropes first: a rope is thin, and what lies behind it would win a pick.
    float best = kGrabRadius;
    for (engine::Rope* rope : ActiveOfType<engine::Rope>(scene)) {
        if (!rope->IsBuilt())
            continue;
        const std::vector<engine::Vec4>& positions = rope->Positions();
        for (int i = 0; i < static_cast<int>(positions.size()); ++i) {
            if (!rope->IsParticleActive(i))
                continue;
            const engine::Vec3 world = rope->ToWorld(engine::Vec3(positions[static_cast<size_t>(i)]));
            const engine::Vec3 onScreen = camera.WorldToScreenPoint(world);
            if (onScreen.z <= 0.f)
                continue;
            const float distance = glm::length(engine::Vec2(onScreen) - screenPoint);
            if (distance < best) {
                best = distance;
                rope_ = rope;
                particle_ = i;
                anchor_ = world;
            }
        }
    }
    engine::Entity* picked = rope_ ? nullptr : PickEntity(scene, camera, screenPoint);
    // A press on a rope's drawing that missed its particles still means the
    // rope, never a move of the rope's entity: its particle nearest the press.
    if (engine::Rope* pickedRope = picked ? picked->GetComponent<engine::Rope>() : nullptr;
        pickedRope && pickedRope->Enabled() && pickedRope->IsBuilt()) {
        float nearest = std::numeric_limits<float>::max();
        const std::vector<engine::Vec4>& positions = pickedRope->Positions();
        for (int i = 0; i < static_cast<int>(positions.size()); ++i) {
            if (!pickedRope->IsParticleActive(i))
                continue;
            const engine::Vec3 world = pickedRope->ToWorld(engine::Vec3(positions[static_cast<size_t>(i)]));
            const engine::Vec3 onScreen = camera.WorldToScreenPoint(world);
            const float distance = glm::length(engine::Vec2(onScreen) - screenPoint);
            if (onScreen.z > 0.f && distance < nearest) {
                nearest = distance;
                rope_ = pickedRope;
                particle_ = i;
                anchor_ = world;
            }
        }
    }
    if (rope_) {
        target_ = PointInCameraPlane(camera, screenPoint, anchor_);
        // The held particle replaces the rope's pin.
        std::erase_if(pins_, [this](const Pin& pin) { return pin.rope.Get() == rope_.Get(); });
        return true;
    }
    engine::Entity* goal = PoseGoalFor(scene, picked);
    if (!goal)
        return false;
    const engine::Vec3 at = goal->GetTransform().Position();
    const std::optional<engine::Vec3> pressed = PointInCameraPlane(camera, screenPoint, at);
    if (!pressed)
        return false;
    goal_ = goal;
    anchor_ = at;
    goalOffset_ = at - *pressed;
    target_ = pressed;
    return true;
}

void ScenePoser::Drag(engine::Vec2 screenPoint) {
    engine::Camera* camera = camera_.Get();
    if (!camera || !Holding())
        return;
    if (goal_) {
        // The plane through the goal where it stands now: a limb out of
        // reach does not drag its goal off into the distance.
        anchor_ = goal_->GetTransform().Position();
        if (const std::optional<engine::Vec3> point = PointInCameraPlane(*camera, screenPoint, anchor_)) {
            target_ = point;
            goal_->GetTransform().SetPosition(*point + goalOffset_);
        }
    } else if (const std::optional<engine::Vec3> point = PointInCameraPlane(*camera, screenPoint, anchor_)) {
        target_ = point;
    }
}

void ScenePoser::Release() {
    if (rope_ && particle_ >= 0 && target_)
        pins_.push_back({rope_, particle_, *target_});
    goal_ = nullptr;
    rope_ = nullptr;
    particle_ = -1;
    target_.reset();
}

bool ScenePoser::Holding() const {
    return static_cast<bool>(goal_) || (rope_ && particle_ >= 0);
}

int ScenePoser::PinCount() const {
    int n = 0;
    for (const Pin& pin : pins_)
        n += pin.rope ? 1 : 0;
    return n;
}

void ScenePoser::Clear() {
    goal_ = nullptr;
    rope_ = nullptr;
    particle_ = -1;
    target_.reset();
    pins_.clear();
    accumulator_ = 0;
}

engine::Entity* ScenePoser::HeldEntity() const {
    if (goal_)
        return goal_.Get();
    return rope_ ? rope_->GetEntity() : nullptr;
}

void ScenePoser::Step(double dt) {
    engine::EngineContext* context = engine::EngineContext::Current();
    if (!context)
        return;
    if (engine::PhysicsSystem* physics = engine::PhysicsSystem::Find()) {
        const float fixed = engine::Time::FixedDeltaTime();
        accumulator_ += dt;
        int steps = 0;
        for (; accumulator_ >= fixed && steps < kMaxFixedSteps; ++steps) {
            accumulator_ -= fixed;
            if (engine::Rope* rope = rope_.Get(); rope && target_)
                Pull(*rope, particle_, *target_);
            for (const Pin& pin : pins_)
                if (engine::Rope* rope = pin.rope.Get())
                    Pull(*rope, pin.particle, pin.target);
            physics->FixedStep(fixed);
        }
        if (steps == kMaxFixedSteps)
            accumulator_ = 0;
        if (steps > 0) {
            physics->WriteTransforms(1.f);
            for (const auto& scene : context->GetRuntime().Scenes().Scenes())
                for (engine::Rope* rope : ActiveOfType<engine::Rope>(*scene))
                    rope->Draw();
        }
    }
    if (engine::ik::IkSystem* ik = context->Find<engine::ik::IkSystem>())
        ik->SolveAll(static_cast<float>(dt));
}

}  // namespace editor
