#pragma once
// The level label: the level number from scene progression, written once
// when the scene starts, as "LEVEL 12" or plain "12".
#include "bootstrap/ProgressionMono.h"
#include "engine/ui/Text.h"

namespace ui {

class LevelText : public bootstrap::ProgressionMono {
  public:
    static void Reflect(engine::reflect::Registrar<LevelText>& r);

  protected:
    void OnSyncStart() override;

  private:
    bool _usePrefix = true;
    engine::Ref<engine::Text> _text;
};

}  // namespace ui
