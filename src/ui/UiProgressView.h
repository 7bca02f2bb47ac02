#pragma once
// The level progress panel. Nothing in the game feeds it: a caller hands it
// progress data directly (it subscribes to nothing).
#include "engine/core/Behaviour.h"
#include "engine/core/Entity.h"
#include "ui/UiProgressData.h"
#include "ui/UiProgressViewBar.h"

namespace ui {

class UiProgressView : public engine::Behaviour {
  public:
    // Shows the panel exactly when data.IsActiveView; the bar takes the rest.
    void SignalOnEvent(const UiProgressData& data);

    static void Reflect(engine::reflect::Registrar<UiProgressView>& r);

  private:
    engine::Ref<engine::Entity> _panel;
    engine::Ref<UiProgressViewBar> _viewBar;
};

}  // namespace ui
