#pragma once
// One panel of the level's end (win or lose): hidden when the scene starts,
// shown with the amount earned and the level played. Its collect button
// shows the interstitial "NextLevel" and then runs `_onPress`, which leads
// to the next level; when the scene has a reward animation, that plays
// first and the button stays disabled until the scene changes.
#include "bootstrap/ProgressionMono.h"
#include "engine/core/Entity.h"
#include "engine/routine/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/ClickEvent.h"
#include "engine/ui/Text.h"
#include "ui/ISaveAndWriteUtility.h"
#include "ui/InterfaceRef.h"

namespace monetization {
class AdsSystem;
}

namespace ui {

class FinishView : public bootstrap::ProgressionMono {
  public:
    static constexpr const char* NextLevelPlacement = "NextLevel";

    // Shows the panel with `amountEarn` and "Level <n>", n the level just
    // played. `showEarn` does not change what is shown.
    void Show(bool showEarn, int amountEarn);
    void OnCollect();

    bool IsShown() const { return _view && _view->ActiveSelf(); }

    static void Reflect(engine::reflect::Registrar<FinishView>& r);

  protected:
    void OnSyncStart() override;

  private:
    engine::Routine Wait(float time);
    void ShowInterAndGoOn();

    engine::Ref<engine::Entity> _earn;
    engine::Ref<engine::Text> _earnText;
    engine::Ref<engine::Text> _levelText;
    engine::Ref<engine::Entity> _view;
    engine::ClickEvent _onPress;
    engine::Ref<engine::Button> collectButton;
    // Filled by the scene-wide search at injection; held weakly from the
    // start-up step on.
    ISaveAndWriteUtility* _saveAndWriteUtility = nullptr;
    InterfaceRef<ISaveAndWriteUtility> _saveAndWrite;
    engine::Ref<monetization::AdsSystem> _adsSystem;
};

}  // namespace ui
