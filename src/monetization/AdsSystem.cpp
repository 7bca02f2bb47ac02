/*
 * Routes advert requests from a scene's component to one static provider. The first OnSyncStart to
 * find none creates it, and later instances reuse it. ShowAds reads the level and starts a
 * routine, which either hands the request to the provider or reports false at once; ShowInter
 * calls the provider directly.
 */
#include "monetization/AdsSystem.h"

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "monetization/BrelmAdsProvider.h"

namespace monetization {

LIMBER_REFLECT_CLASS(AdsSystem, framework::InjectedMono);

std::unique_ptr<IAdsProvider> AdsSystem::_adsProvider;

void AdsSystem::Reflect(engine::reflect::Registrar<AdsSystem>& r) {
    r.In("_levelNumber", &AdsSystem::_levelNumber);
}

void AdsSystem::OnSyncStart() {
    // A provider put in place through SetProvider beforehand is kept, because Init runs only while
    // the pointer is null.
    if (!_adsProvider)
        Init();
}

void AdsSystem::Init() {
    _adsProvider = std::make_unique<BrelmAdsProvider>();
    _adsProvider->Init();
}

int AdsSystem::Level() const {
    if (auto* levelNumber = _levelNumber.Get())
        return levelNumber->LevelNumber();
    engine::Log::Error("AdsSystem on '{}': no SceneProgression was injected; the advert is sent for level 1",
                       GetEntity()->Name());
    return 1;
}

bool AdsSystem::IsAvailable() {
    return _adsProvider && _adsProvider->IsAvailable();
}

void AdsSystem::ShowAds(const std::string& placement, std::function<void(bool)> onFinish) {
    engine::Log::Info("Show Ads");
    if (_current)
        StopRoutine(_current);
    const int level = Level();
    _current = StartRoutine(ShowAdsRoutine(placement, level, std::move(onFinish)));
}

engine::Routine AdsSystem::ShowAdsRoutine(std::string placement, int level,
                                          std::function<void(bool)> onFinish) {
    if (IsAvailable()) {
        // The provider may answer after this component is destroyed, so the lambda holds a Ref it
        // can test instead of a raw this.
        engine::Ref<AdsSystem> self(this);
        _adsProvider->ShowReward(placement, level, [self, onFinish](bool success) {
            if (!self || !onFinish)
                return;
            engine::GuardedCall("ShowAds callback", self.Get(), [&] { onFinish(success); });
        });
    } else {
        engine::Log::Info("IsAvailable false");
        if (onFinish)
            engine::GuardedCall("ShowAds callback", this, [&] { onFinish(false); });
    }
    // Nothing above suspends, so this statement is what makes the function a coroutine that
    // StartRoutine can take.
    co_return;
}

void AdsSystem::ShowInter(const std::string& placement) {
    if (!_adsProvider) {
        engine::Log::Error("AdsSystem.ShowInter before any AdsSystem started: no provider; nothing shown");
        return;
    }
    _adsProvider->ShowInter(placement, Level());
}

}  // namespace monetization
