/*
 * Keeps two counters in the preferences store and turns them into scene loads. Each of the three
 * moves gets the active sequence from PlayableSequence, which logs and returns null when there is
 * none, and hands an index to LoadAt, which clamps it. The object holds no copy of the counters,
 * so a value set by one call is what the next read returns. A sequence must have been chosen in
 * the shared config before a move can load a scene.
 */
#include "bootstrap/SceneProgression.h"

#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/Prefs.h"
#include "monetization/AnalyticsHandler.h"

namespace bootstrap {

LIMBER_REFLECT_CLASS(SceneProgression, framework::InjectedMono);

namespace {
// Stops at the largest int, because adding one there would be signed overflow.
int SaturatingIncrement(int v) {
    return v == std::numeric_limits<int>::max() ? v : v + 1;
}
}  // namespace

void SceneProgression::Reflect(engine::reflect::Registrar<SceneProgression>& r) {
    r.Field("_config", &SceneProgression::_config);
    r.In("_analytics", &SceneProgression::_analytics);
    r.BindAs<framework::ILevelNumber>();
}

int SceneProgression::CurrentScene() const {
    return engine::Prefs::Current().GetInt(CurrentSceneKey, 1);
}

// Without a stored value this gives 1, so a new player's level number starts at 1.
int SceneProgression::TotalFinishedScenes() const {
    return engine::Prefs::Current().GetInt(TotalFinishedScenesKey, 1);
}

void SceneProgression::SetCurrentScene(int value) {
    engine::Prefs::Current().SetInt(CurrentSceneKey, value);
}

void SceneProgression::SetTotalFinishedScenes(int value) {
    engine::Prefs::Current().SetInt(TotalFinishedScenesKey, value);
}

void SceneProgression::OnSyncAfterStart() {
    // Only level scenes report a start; the first scene (build index 0) and
    // scenes outside the build list do not.
    if (engine::Runtime::Current().Scenes().ActiveBuildIndex() <= 0)
        return;
    if (auto* analytics = _analytics.Get())
        analytics->LevelStart(TotalFinishedScenes());
    else
        engine::Log::Error(
            "SceneProgression on '{}': no AnalyticsHandler was injected; level start not reported",
            GetEntity()->Name());
}

const std::vector<SceneReference>* SceneProgression::PlayableSequence(const char* operation) const {
    const SceneConfigData* config = _config.Get();
    if (!config) {
        engine::Log::Error("SceneProgression.{} on '{}': no SceneConfigData is set; no scene loaded",
                           operation, GetEntity()->Name());
        return nullptr;
    }
    const std::vector<SceneReference>* sequence = config->ActiveVersion();
    if (!sequence) {
        engine::Log::Error(
            "SceneProgression.{}: {} has no active sequence (the first scene chooses it); "
            "no scene loaded",
            operation, config->Path().empty() ? config->Name() : config->Path());
        return nullptr;
    }
    // An empty list must stop here: LoadAt clamps to size - 1, which would be index -1.
    if (sequence->empty()) {
        engine::Log::Error("SceneProgression.{}: the active sequence of {} is empty; no scene loaded",
                           operation, config->Path().empty() ? config->Name() : config->Path());
        return nullptr;
    }
    return sequence;
}

void SceneProgression::LoadAt(const std::vector<SceneReference>& sequence, int index) {
    // Callers keep the index inside the sequence; a value edited in the
    // preferences file may still be negative.
    if (index < 0)
        index = 0;
    if (index >= static_cast<int>(sequence.size()))
        index = static_cast<int>(sequence.size()) - 1;
    engine::Runtime::Current().Scenes().LoadScene(sequence[static_cast<size_t>(index)].scenePath);
}

void SceneProgression::LoadNextSceneFromFirstScene() {
    const std::vector<SceneReference>* sequence = PlayableSequence("LoadNextSceneFromFirstScene");
    if (!sequence)
        return;
    // The stored index may lie past the end of the sequence (a previous run
    // went beyond the last scene) or before its start (an edited file): then
    // there is no entry to take, which counts as no loaded scene matching.
    const int stored = CurrentScene();
    // Stays -1 when no loaded scene matches; the steps below then lead to index 0.
    int buildIndex = -1;
    if (stored >= 0 && stored < static_cast<int>(sequence->size())) {
        const SceneReference& entry = (*sequence)[static_cast<size_t>(stored)];
        if (engine::Scene* loaded = engine::Runtime::Current().Scenes().GetSceneByName(entry.scenePath))
            buildIndex = loaded->BuildIndex();
    }
    int current = stored;
    // Keeps the index below the build index found: stored 4 with build index 3 gives 2. With no
    // match, stored 4 becomes -2 and then 0.
    if (current >= buildIndex)
        current = buildIndex - 1;
    if (current < 0)
        current = 0;
    SetCurrentScene(current);
    LoadAt(*sequence, current);
}

void SceneProgression::LoadNextScene(bool /*isFinalRandom*/) {
    if (auto* analytics = _analytics.Get())
        analytics->LevelFinish(TotalFinishedScenes());
    // Counts up after the report, so at 7 LevelFinish receives 7 and the next level start reports
    // 8.
    SetTotalFinishedScenes(SaturatingIncrement(TotalFinishedScenes()));
    const int current = SaturatingIncrement(CurrentScene());
    // Stored before the sequence is looked up, so both counters advance even when no scene can be
    // loaded.
    SetCurrentScene(current);
    const std::vector<SceneReference>* sequence = PlayableSequence("LoadNextScene");
    if (!sequence)
        return;
    LoadAt(*sequence, current);  // past the end: the last scene again
}

void SceneProgression::ReloadScene() {
    const std::vector<SceneReference>* sequence = PlayableSequence("ReloadScene");
    const int n = sequence ? static_cast<int>(sequence->size()) : 0;
    // Stores the index of the scene really being played: 9 in a sequence of 5 becomes 4, and
    // LoadNextScene then counts on from 4.
    if (sequence && CurrentScene() >= n)
        SetCurrentScene(n - 1);
    if (auto* analytics = _analytics.Get())
        analytics->Restart(TotalFinishedScenes());
    if (sequence)
        LoadAt(*sequence, CurrentScene());
}

}  // namespace bootstrap
