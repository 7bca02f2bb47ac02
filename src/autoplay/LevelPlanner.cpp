/*
 * Keeps one table of planner factories by name and, given a scene, builds planners from it in key
 * order until one accepts.
 */
#include "autoplay/LevelPlanner.h"

namespace autoplay {
namespace {

// Function-local, so registration from any static initialiser finds it made.
std::map<std::string, PlannerFactory>& Table() {
    static std::map<std::string, PlannerFactory> planners;
    return planners;
}

}  // namespace

bool RegisterPlanner(const std::string& name, PlannerFactory factory) {
    Table()[name] = std::move(factory);
    return true;
}

const std::map<std::string, PlannerFactory>& Planners() {
    return Table();
}

ChosenPlanner ChoosePlanner(const engine::Scene& scene) {
    for (const auto& [name, factory] : Table()) {
        // An empty factory or a null result is skipped; a planner that refuses is destroyed before
        // the next is made.
        std::unique_ptr<LevelPlanner> planner = factory ? factory() : nullptr;
        if (planner && planner->CanPlay(scene))
            return {name, std::move(planner)};
    }
    return {};
}

}  // namespace autoplay
