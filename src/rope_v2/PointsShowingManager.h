#pragma once
// A decorative group of target points: hidden when the level starts (the
// first tap), shown again with the win panel. Its look before the tap is
// editor data.
#include "engine/core/Entity.h"
#include "framework/di/InjectedMono.h"
#include "ui/IPointsShowingManager.h"
#include "ui/StartMenu.h"

namespace rope_v2 {

class PointsShowingManager : public framework::InjectedMono, public ui::IPointsShowingManager {
  public:
    engine::Ref<engine::Entity> points;

    void OnShowFinishLevel() override;

    static void Reflect(engine::reflect::Registrar<PointsShowingManager>& r);

  protected:
    void OnSyncStart() override;

  private:
    void OnTapStart(ui::StartMenu::OnStartLevel);
};

}  // namespace rope_v2
