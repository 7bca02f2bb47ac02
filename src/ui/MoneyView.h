#pragma once
// Shows the money corner only while the level is played: hidden from the
// scene's start, shown on OnStartLevel, hidden again on the level's end,
// won or lost.
#include "engine/core/Entity.h"
#include "framework/di/InjectedMono.h"
#include "ui/FinishLevelHandler.h"
#include "ui/StartMenu.h"

namespace ui {

class MoneyView : public framework::InjectedMono {
  public:
    void OnStart(StartMenu::OnStartLevel signal);
    void OnFinishLevel(FinishLevelHandler::FinishSignal signal);

    static void Reflect(engine::reflect::Registrar<MoneyView>& r);

  protected:
    void OnSyncStart() override;

  private:
    engine::Ref<engine::Entity> _root;
};

}  // namespace ui
