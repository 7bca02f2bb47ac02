#include "engine/ik/IkSystem.h"

#include <algorithm>

#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Guard.h"
#include "engine/ik/FullBodyIK.h"

namespace engine::ik {

IkSystem::IkSystem() : IkSystem(Runtime::Current()) {}

IkSystem::IkSystem(Runtime& runtime) : runtime_(runtime) {
    hook_ = runtime_.AddHook(FramePhase::IK, [this] { SolveAll(runtime_.Time().deltaTime); });
}

IkSystem::~IkSystem() {
    // The runtime outlives the context's services, so the hook can go here.
    runtime_.RemoveHook(hook_);
    for (FullBodyIK* solver : solvers_)
        solver->system_ = nullptr;
}

IkSystem& IkSystem::Current() {
    return EngineContext::Require().Get<IkSystem>();
}

void IkSystem::Add(FullBodyIK* solver) {
    if (solver->system_ == this)
        return;
    if (solver->system_)
        solver->system_->Remove(solver);
    solvers_.push_back(solver);
    solver->system_ = this;
}

void IkSystem::Remove(FullBodyIK* solver) {
    solvers_.erase(std::remove(solvers_.begin(), solvers_.end(), solver), solvers_.end());
    if (solver->system_ == this)
        solver->system_ = nullptr;
}

void IkSystem::SolveAll(float dt) {
    // A solve neither enables nor disables components, so the list holds
    // still while it is walked.
    for (FullBodyIK* solver : solvers_) {
        Guard([&] { solver->Solve(dt); },
              [&] { return "IK solve on '" + solver->GetEntity()->Name() + "'"; });
    }
}

}  // namespace engine::ik
