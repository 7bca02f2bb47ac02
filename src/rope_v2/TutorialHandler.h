#pragma once
// A tutorial level's guide: from the start of play a sequence runs on the
// rope and a pointing hand shows; when the level is won the rope's first
// look is played back and the hand goes 0.1 s later.
#include "engine/core/Entity.h"
#include "engine/timeline/TimelinePlayer.h"
#include "engine/timeline/TimelineSequence.h"
#include "framework/di/InjectedMono.h"
#include "framework/time/WaitSystem.h"

namespace rope_v2 {

class TutorialHandler : public framework::InjectedMono {
  public:
    static constexpr float HandHideDelay = 0.1f;

    engine::Ref<engine::timeline::TimelinePlayer> changeRopeTimeLine;
    engine::Ref<engine::timeline::TimelineSequence> ropeInitialColor;
    engine::Ref<engine::Entity> tutorialHand;

    void Subscribe();
    void Unsubscribe();

    static void Reflect(engine::reflect::Registrar<TutorialHandler>& r);

  private:
    void HideHand();

    engine::Ref<framework::WaitSystem> _waitSystem;
};

}  // namespace rope_v2
