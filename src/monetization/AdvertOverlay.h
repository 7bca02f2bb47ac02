#pragma once
// What the player sees while an advert plays: the outside advert would cover
// the game, so the stand-in does too. A full-screen panel on the topmost
// canvas shows which advert runs and how long it has left; its image is a
// raycast target, so taps during the advert do not reach the game.
#include "engine/core/Behaviour.h"
#include "engine/core/Entity.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/Text.h"

namespace monetization {

class AdvertOverlay : public engine::Behaviour {
  public:
    void Start() override;
    void Update() override;

    static void Reflect(engine::reflect::Registrar<AdvertOverlay>& r);

  private:
    engine::Ref<engine::Entity> _panel;
    engine::Ref<engine::Text> _label;
};

}  // namespace monetization
