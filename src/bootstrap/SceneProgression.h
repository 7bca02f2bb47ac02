#pragma once
// Where the player is: the index of the scene being played in the active
// sequence and the level number, both kept in the preferences store, and the
// three ways of moving on (next, again, first level after start-up).
//
// "CurrentScene" is reset to 0 at every start, so each run begins with the
// sequence's first scene; "TotalFinishedScenes" counts on over all runs and is
// the level number shown to the player and sent to adverts and analytics.
// Past the end of the sequence "CurrentScene" keeps growing while the last
// scene is played again; every read of the sequence stays inside it.
#include <string>
#include <vector>

#include "bootstrap/SceneConfigData.h"
#include "engine/core/Object.h"
#include "framework/di/InjectedMono.h"
#include "framework/progress/ILevelNumber.h"

namespace monetization {
class AnalyticsHandler;
}

namespace bootstrap {

// Bound under framework::ILevelNumber (the level number is
// TotalFinishedScenes), so services below the scene flow can ask for it.
class SceneProgression : public framework::InjectedMono, public framework::ILevelNumber {
  public:
    static constexpr const char* CurrentSceneKey = "CurrentScene";
    static constexpr const char* TotalFinishedScenesKey = "TotalFinishedScenes";

    int CurrentScene() const;
    int TotalFinishedScenes() const;
    int LevelNumber() const override { return TotalFinishedScenes(); }

    // After start-up: the scene the stored index names, which is the first
    // scene of the sequence at every start (see the .cpp).
    void LoadNextSceneFromFirstScene();
    // The player moves on: finish reported, both counters advance, the next
    // scene (or the last one again) loads. The argument has no effect.
    void LoadNextScene(bool isFinalRandom);
    // The player replays: restart reported, the same scene loads again.
    void ReloadScene();

    SceneConfigData* Config() const { return _config.Get(); }
    void SetConfig(SceneConfigData* config) { _config = config; }

    static void Reflect(engine::reflect::Registrar<SceneProgression>& r);

  protected:
    void OnSyncAfterStart() override;

  private:
    void SetCurrentScene(int value);
    void SetTotalFinishedScenes(int value);
    // The active sequence, or null (logged) when there is none to load from.
    const std::vector<SceneReference>* PlayableSequence(const char* operation) const;
    void LoadAt(const std::vector<SceneReference>& sequence, int index);

    engine::Ref<SceneConfigData> _config;
    engine::Ref<monetization::AnalyticsHandler> _analytics;
};

}  // namespace bootstrap
