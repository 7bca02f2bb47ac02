#pragma once
// The hint view: shows with its appearance sequence when a hint is offered
// and stays until the level's finish hides it. Its button (wired in content
// to ShowAds) asks for the advert through the callback of the latest offer;
// a later offer plays the appearance again and replaces the callback.
#include "engine/core/Action.h"
#include "engine/core/Entity.h"
#include "engine/timeline/TimelinePlayer.h"
#include "engine/ui/Button.h"
#include "framework/di/InjectedMono.h"
#include "rope_v2/UVAttemptsViewer.h"
#include "ui/FinishLevelHandler.h"

namespace rope_v2 {

class HintsUV : public framework::InjectedMono {
  public:
    engine::Ref<engine::Entity> view;
    engine::Ref<engine::Button> interactiveButton;
    engine::Action OnShowAds;

    // Steps the appearance back by a twentieth of a frame and has it
    // applied at the end of the frame.
    void Refresh();
    // The button's click: the same step back, then the offer's callback.
    void ShowAds();

    static void Reflect(engine::reflect::Registrar<HintsUV>& r);

  protected:
    void OnSyncStart() override;

  private:
    void OnShowUV(UVAttemptsViewer reference);
    void OnFinishLevel(ui::FinishLevelHandler::FinishSignal reference);
    void StepBack();

    engine::Ref<engine::timeline::TimelinePlayer> _director;
};

}  // namespace rope_v2
