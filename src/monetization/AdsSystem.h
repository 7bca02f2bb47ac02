#pragma once
// The game's one entry to adverts: availability of a rewarded advert, showing
// one with its result, and interstitials. The provider is made by the first
// AdsSystem to start and shared by every later scene for the rest of the
// process, so the SDKs are set up once.
#include <functional>
#include <memory>
#include <string>

#include "engine/routine/Routine.h"
#include "framework/di/InjectedMono.h"
#include "framework/progress/ILevelNumber.h"
#include "monetization/IAdsProvider.h"

namespace monetization {

class AdsSystem : public framework::InjectedMono {
  public:
    bool IsAvailable();
    // Shows a rewarded advert for `placement` at the current level. onFinish
    // hears true once the reward is earned, false when no advert is ready or
    // it failed to display; nothing when the player closes it early. A later
    // ShowAds takes over the pending result. The result is dropped when this
    // component is gone by then (its scene was replaced), since the caller
    // went with it.
    void ShowAds(const std::string& placement, std::function<void(bool)> onFinish);
    void ShowInter(const std::string& placement);

    // The process-wide provider, or null before the first start-up.
    static IAdsProvider* Provider() { return _adsProvider.get(); }
    // Puts a provider in place (a build without outside calls, tests); null
    // lets the next start-up make one again.
    static void SetProvider(std::unique_ptr<IAdsProvider> provider) { _adsProvider = std::move(provider); }

    static void Reflect(engine::reflect::Registrar<AdsSystem>& r);

  protected:
    void OnSyncStart() override;
    // Makes and initialises the provider; a build may choose another.
    virtual void Init();

  private:
    engine::Routine ShowAdsRoutine(std::string placement, int level, std::function<void(bool)> onFinish);
    int Level() const;

    static std::unique_ptr<IAdsProvider> _adsProvider;
    engine::RoutineHandle _current;
    // The level adverts are shown at: the scene flow's service, bound under
    // the interface.
    engine::Ref<framework::ILevelNumber> _levelNumber;
};

}  // namespace monetization
