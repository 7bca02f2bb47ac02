#pragma once
// The tutorial hand of a tutorial level: hidden from the start, shown and
// playing its timeline from the first tap on (every OnStartLevel shows it
// again), hidden and stopped when the pose checker has seen the right foot
// placed (StopTutorial).
#include "engine/core/Entity.h"
#include "framework/di/InjectedMono.h"
#include "ui/StartMenu.h"

namespace engine::timeline {
class TimelinePlayer;
}

namespace pose_v1 {

class TutorialHandling : public framework::InjectedMono {
  public:
    engine::Ref<engine::Entity> tutorialHand;

    void OnTapAtScreen(ui::StartMenu::OnStartLevel reference);
    void OnPlayTutorial();
    void StopTutorial();

    static void Reflect(engine::reflect::Registrar<TutorialHandling>& r);

  protected:
    void OnSyncStart() override;

  private:
    engine::Ref<engine::timeline::TimelinePlayer> _tutorialAnimation;
};

}  // namespace pose_v1
