/*
 * Takes a run from launch to its first level. A host hook resets a static flag and subscribes to
 * the publisher; the component's routine later polls that flag once per frame, then brings up the
 * other SDKs, picks the version and asks the progression for the next scene. The flag is how the
 * two halves meet, so the hook has to run before the routine starts waiting. The two event
 * forwarders are attached by the same handler that sets it.
 */
#include "bootstrap/FirstScene.h"

#include "bootstrap/SceneProgression.h"
#include "engine/app/Host.h"
#include "engine/core/Clock.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/QualitySettings.h"
#include "engine/sdk/Sdks.h"

namespace bootstrap {

LIMBER_REFLECT_CLASS(FirstScene, bootstrap::ProgressionMono);

bool FirstScene::_callFromBrelm = false;

namespace {
// Game hooks sort after the engine's, so the run's SDK stand-ins exist by then.
[[maybe_unused]] const bool g_startupHook = engine::app::Host::RegisterStartupHook(
    "game.bootstrap.FirstScene", [](engine::app::Host&) { FirstScene::OnGameStart(); });
}  // namespace

void FirstScene::Reflect(engine::reflect::Registrar<FirstScene>& r) {
    r.Field("_config", &FirstScene::_config);
}

void FirstScene::OnGameStart() {
    // Static state outlives a run within one process, so it is cleared here, and before the
    // handler is added, so that the reset cannot wipe out what the handler sets.
    _callFromBrelm = false;
    engine::sdk::Sdks::Current().publisher.AddInitializedHandler([] {
        _callFromBrelm = true;
        auto& publisher = engine::sdk::Sdks::Current().publisher;
        publisher.AddEventLoggedHandler(&FirstScene::LogSocialEvent);
        publisher.AddUaEventLoggedHandler(&FirstScene::LogAttributionEvent);
    });
}

void FirstScene::Start() {
    StartRoutine(StartUpRoutine());
}

engine::Routine FirstScene::StartUpRoutine() {
    co_await engine::NextFrame{};

    // Local time on the engine clock: headless runs wait in simulated time.
    const int64_t startTicks = engine::Clock::Current().NowTicks();
    while (!_callFromBrelm) {
        // Dividing as doubles keeps the fraction: whole-number division would turn 3.5 s into 3,
        // and the wait would last until 4 s.
        const double waited = static_cast<double>(engine::Clock::Current().NowTicks() - startTicks) /
                              static_cast<double>(engine::ticks::PerSecond);
        // Giving up is not an error: start-up carries on without the publisher, and its handler
        // may still fire later.
        if (waited > PublisherWaitSeconds)
            break;
        co_await engine::NextFrame{};
    }

    BrelmV3();
    engine::QualitySettings::SetShadows(engine::ShadowQuality::All);
    co_await engine::NextFrame{};

    RemoteData remoteData;
    if (auto values = engine::sdk::Sdks::Current().publisher.LoadRemoteData("RemoteData")) {
        // A record without this key also leaves the default in place.
        if (auto it = values->find("AppVersion"); it != values->end())
            remoteData.AppVersion = it->second;
    }
    // Without a record (mediation not up yet) the record's own default, "1",
    // decides: the first version.
    engine::Log::Info("remoteData.AppVersion: " + remoteData.AppVersion);
    ChooseVersion(remoteData);

    engine::Time::SetTargetFrameRate(TargetFrameRate);

    if (auto* progression = _sceneProgression.Get())
        progression->LoadNextSceneFromFirstScene();
    else
        engine::Log::Error("FirstScene on '{}': no SceneProgression was injected; the level cannot load",
                           GetEntity()->Name());
}

void FirstScene::ChooseVersion(const RemoteData& remoteData) {
    auto& mediation = engine::sdk::Sdks::Current().mediation;
    SceneConfigData* config = _config.Get();
    if (!config)
        engine::Log::Error("FirstScene on '{}': no SceneConfigData is set; no version chosen",
                           GetEntity()->Name());
    // Only the exact text "0" takes this branch; an empty value or "00" goes to the other. The
    // user segment is set even when the config is missing.
    if (remoteData.AppVersion == "0") {
        if (config)
            config->SetVersion(false);
        mediation.SetUserSegmentName("OldVersion");
    } else {
        mediation.SetUserSegmentName("NewVersion");
        if (config)
            config->SetVersion(true);
    }
}

void FirstScene::BrelmV3() {
    auto& sdks = engine::sdk::Sdks::Current();
    if (sdks.social.IsInitialized())
        sdks.social.ActivateApp();
    else
        sdks.social.Init();

    sdks.analyticsSdk.Initialize();

    const std::string& token = sdks.settings.account.attributionAppToken;
    // An empty token ends the method, so attribution stays last: any step placed after this point
    // would be skipped as well.
    if (token.empty())
        return;
    engine::sdk::AttributionConfig config(token, engine::sdk::AttributionEnvironment::Production,
                                          /*allowSuppressLogLevel=*/true);
    config.SetLogLevel(engine::sdk::AttributionLogLevel::Info);
    config.SetSendInBackground(true);
    engine::Entity* host = engine::Entity::Create("Attribution");
    host->AddComponent<engine::sdk::AttributionComponent>();
    sdks.attribution.Start(config);
}

void FirstScene::LogSocialEvent(const engine::sdk::PublisherEvent& gameEvent) {
    auto& social = engine::sdk::Sdks::Current().social;
    // Events logged before the social SDK is ready are dropped, not kept for later.
    if (!social.IsInitialized())
        return;
    social.LogAppEvent(gameEvent.eventName, std::nullopt, gameEvent.eventParams);
}

// Passes on the event's name alone; its parameters are not forwarded.
void FirstScene::LogAttributionEvent(const engine::sdk::PublisherEvent& gameEvent) {
    engine::sdk::Sdks::Current().attribution.TrackEvent(engine::sdk::AttributionEvent{gameEvent.eventName});
}

}  // namespace bootstrap
