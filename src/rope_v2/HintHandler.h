#pragma once
// Counts the player's wrong attempts in a row (releases that snapped no
// limb) and, after `hints` of them while a circle is hidden, offers a hint
// once per pose. The hint is paid with the "HintPlace" rewarded advert;
// when it pays out, the hidden circles of the limbs not yet placed show.
//
// States per pose: counting (`_showed` false) from the level's start and
// from each completed pose; offered or used (`_showed` true) from the offer,
// a granted hint or the finish, until the pose is completed. While offered,
// attempts are not counted. The hint button is interactable exactly while
// an advert is available.
#include "framework/di/InjectedMono.h"
#include "rope_v2/RopeHints.h"

namespace monetization {
class AdsSystem;
}

namespace rope_v2 {

class Circles;
class HintsUV;

class HintHandler : public framework::InjectedMono {
  public:
    static constexpr const char* Placement = "HintPlace";

    int hints = 3;

    void Update() override;
    void RefreshShowedBoolean() { _showed = false; }
    void ChangeShowed(bool boolean) { _showed = boolean; }

    int Attempts() const { return _attempts; }
    bool Showed() const { return _showed; }

    static void Reflect(engine::reflect::Registrar<HintHandler>& r);

  protected:
    void OnSyncStart() override;

  private:
    void OnReceiveRopeHints(RopeHints reference);
    void ShowAds();
    void OnHintAdvertFinished(bool shown);
    void RefreshHints() { _attempts = 0; }

    engine::Ref<monetization::AdsSystem> _adsSystem;
    int _attempts = 0;
    bool _showed = false;
    engine::Ref<HintsUV> _hintsUV;
    engine::Ref<Circles> _circles;
};

}  // namespace rope_v2
