#pragma once
// The first scene's start-up: waits (at most about 3 s of the engine clock)
// for the publisher SDK, starts the social, game-analytics and attribution
// SDKs, picks this run's game version from the remote value `AppVersion`
// ("0": the second version), sets 60 frames per second and hands over to
// SceneProgression, which loads the level.
//
// OnGameStart runs once per run before the first scene loads (a start-up hook
// of the host); from the publisher's initialisation on, every event the
// publisher logs is forwarded to the social SDK and every user-acquisition
// event to the attribution SDK, until the run ends.
#include <string>

#include "bootstrap/ProgressionMono.h"
#include "bootstrap/SceneConfigData.h"
#include "engine/routine/Routine.h"
#include "engine/sdk/Publisher.h"

namespace bootstrap {

class FirstScene : public bootstrap::ProgressionMono {
  public:
    // The record the publisher SDK fills from the remote configuration.
    struct RemoteData {
        std::string AppVersion = "1";
    };

    static constexpr double PublisherWaitSeconds = 3.0;
    static constexpr int TargetFrameRate = 60;

    // Attaches the initialisation handler to the publisher SDK and starts the
    // run with `_callFromBrelm` false.
    static void OnGameStart();
    static bool CalledFromBrelm() { return _callFromBrelm; }

    void Start() override;

    void SetConfig(SceneConfigData* config) { _config = config; }

    static void Reflect(engine::reflect::Registrar<FirstScene>& r);

  private:
    engine::Routine StartUpRoutine();
    void BrelmV3();
    void ChooseVersion(const RemoteData& remoteData);
    static void LogSocialEvent(const engine::sdk::PublisherEvent& gameEvent);
    static void LogAttributionEvent(const engine::sdk::PublisherEvent& gameEvent);

    engine::Ref<SceneConfigData> _config;
    static bool _callFromBrelm;
};

}  // namespace bootstrap
