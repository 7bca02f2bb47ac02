#pragma once
// Reports the level's progress to every analytics provider, in order. Of the
// closing events (finish, fail, restart) only the first of a scene goes out;
// the handler, and with it that flag, is made afresh with every scene.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"
#include "monetization/IAnalytics.h"

namespace monetization {

class AnalyticsHandler : public engine::Behaviour {
  public:
    // The publisher's analytics first, then the game-analytics SDK.
    AnalyticsHandler();

    void LevelStart(int index);
    void LevelFinish(int index);
    void LevelFail(int index);
    void Restart(int index);
    // Reaches no provider.
    void CustomEvent(const std::string& id);

    bool WasSentTransition() const { return _wasSentTransition; }
    const std::vector<std::unique_ptr<IAnalytics>>& Providers() const { return _providers; }
    // Replaces the providers (tests, tools); the flag is kept.
    void SetProviders(std::vector<std::unique_ptr<IAnalytics>> providers) {
        _providers = std::move(providers);
    }

    static void Reflect(engine::reflect::Registrar<AnalyticsHandler>& r);

  private:
    template <typename F>
    void ForEachProvider(const char* event, F&& call);

    std::vector<std::unique_ptr<IAnalytics>> _providers;
    bool _wasSentTransition = false;
};

}  // namespace monetization
