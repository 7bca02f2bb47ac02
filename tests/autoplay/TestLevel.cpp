/*
 * Supplies a minimal level and the planner that plays it. The planner accepts a scene holding an
 * active AutoplayTestGoal and taps its button; Press counts up to the target and fires a winning
 * finish signal on the bus.
 */
#include "TestLevel.h"

#include "engine/core/Entity.h"
#include "engine/core/Scene.h"
#include "framework/signals/SignalBus.h"
#include "ui/FinishLevelHandler.h"

namespace autoplay_test {

LIMBER_REFLECT_CLASS(AutoplayTestGoal, framework::InjectedMono);

void AutoplayTestGoal::Reflect(engine::reflect::Registrar<AutoplayTestGoal>& r) {
    r.Field("pressesToWin", &AutoplayTestGoal::pressesToWin);
    r.Method("Press", &AutoplayTestGoal::Press);
}

void AutoplayTestGoal::Press() {
    // Testing for equality fires the signal on one press only; later presses still count but send
    // nothing.
    if (++presses_ != pressesToWin || !_signalBus)
        return;
    ui::FinishLevelHandler::FinishSignal finish;
    finish.IsWin = true;
    finish.AmountOfPoints = 20;
    finish.ShowPoints = true;
    _signalBus->Fire(finish);
}

bool ButtonLevelPlanner::CanPlay(const engine::Scene& scene) const {
    return scene.FindActive(engine::Entity::IsA<AutoplayTestGoal>()) != nullptr;
}

void ButtonLevelPlanner::OnFrame(autoplay::PlanFrame& frame) {
    // One press, then a few frames for the level to answer it, as a player
    // looks before pressing again.
    if (frame.gestures.Busy())
        return;
    // An attempt is counted only when the tap is accepted; otherwise the next frame tries again.
    if (frame.gestures.TapButton("Goal")) {
        ++taps_;
        frame.gestures.Wait(3);
    }
}

LIMBER_AUTOPLAY_PLANNER(ButtonLevelPlanner, ButtonLevelPlanner::Name);

}  // namespace autoplay_test
