/*
 * Holds the loaded scenes and replaces them as a set. LoadScene only records a path;
 * ApplyPendingLoad later hands it through LoadNow to LoadNowWith, which fills a new scene before
 * touching the old ones, so a failed load leaves those listed. The front scene counts as the
 * active one.
 */
#include "engine/core/SceneManager.h"

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

std::string SceneNameFromPath(const std::string& path) {
    return std::filesystem::path(path).stem().string();
}

SceneManager::SceneManager(Runtime& runtime) : runtime_(runtime) {}

SceneManager::~SceneManager() = default;

int SceneManager::BuildIndexOf(const std::string& path) const {
    for (size_t i = 0; i < buildList_.size(); ++i) {
        if (buildList_[i] == path)
            return static_cast<int>(i);
    }
    return -1;
}

void SceneManager::LoadScene(const std::string& path) {
    // A later request replaces an earlier one, and an empty path amounts to no request.
    pending_ = path;
}

bool SceneManager::LoadScene(int buildIndex) {
    // A bad index leaves any earlier pending request in place.
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        Log::Error("Scene with build index {} couldn't be loaded: the build list has {} scenes", buildIndex,
                   buildList_.size());
        return false;
    }
    pending_ = buildList_[static_cast<size_t>(buildIndex)];
    return true;
}

Scene* SceneManager::ActiveScene() const {
    return scenes_.empty() ? nullptr : scenes_.front().get();
}

int SceneManager::ActiveBuildIndex() const {
    Scene* scene = ActiveScene();
    return scene ? scene->BuildIndex() : -1;
}

Scene* SceneManager::GetSceneByName(const std::string& name) const {
    for (const auto& scene : scenes_) {
        if (scene->Name() == name)
            return scene.get();
    }
    return nullptr;
}

Scene& SceneManager::CreateScene(const std::string& name) {
    UnloadAll();
    scenes_.push_back(std::make_unique<Scene>(name, std::string(), -1));
    ++loadCount_;
    return *scenes_.back();
}

Scene& SceneManager::SceneForNewEntities() {
    // This fallback scene does not raise `loadCount_`.
    if (scenes_.empty())
        scenes_.push_back(std::make_unique<Scene>("Untitled", std::string(), -1));
    return *scenes_.front();
}

void SceneManager::UnloadAll() {
    // Destroy with hooks while the scenes are still listed, so OnDestroy code
    // that looks up the active scene still finds its own.
    for (auto& scene : scenes_)
        scene->DestroyAll();
    // Drains queued destructions while the scene objects still exist; the clear below frees them.
    runtime_.FlushDestroyed();
    scenes_.clear();
}

void SceneManager::ApplyPendingLoad() {
    if (pending_.empty())
        return;
    std::string path;
    // Emptied before loading, so a failed load is not retried each frame and a request made by a
    // hook during this load survives for the next call.
    path.swap(pending_);
    LoadNow(path);
}

bool SceneManager::LoadNow(const std::string& path) {
    if (!loader_) {
        Log::Error("Scene '{}' couldn't be loaded: no content loader is installed", path);
        return false;
    }
    return LoadNowWith(path, loader_);
}

bool SceneManager::LoadNowWith(const std::string& path, const Loader& fill) {
    auto scene = std::make_unique<Scene>(SceneNameFromPath(path), path, BuildIndexOf(path));
    Status loaded;
    {
        // The inner scope sets when the batch closes: after the new scene is listed, so its Awake
        // and OnEnable find it as the active one. Inside an outer batch they wait for that one to
        // close.
        Runtime::ActivationBatch batch(runtime_);
        try {
            loaded = fill(path, *scene);
        } catch (const std::exception& e) {
            // Turns a loader's exception into the same failed status it could have returned, so
            // both take the discard path.
            loaded = MakeError("{}: {}", path, e.what());
        }
        if (!loaded) {
            batch.Discard();
        } else {
            // Replace the old scenes before the new one's creation hooks run,
            // so those hooks see only the new scene.
            for (auto& old : scenes_)
                old->DestroyAll();
            runtime_.FlushDestroyed();
            scenes_.clear();
            scenes_.push_back(std::move(scene));
            ++loadCount_;
        }
    }
    if (!loaded) {
        Log::Error("Scene '{}' couldn't be loaded: {}", path,
                   loaded.error().empty() ? "unknown content error" : loaded.error());
        // The partly filled scene was never moved into `scenes_`, so it is still owned here and is
        // emptied before it goes out of scope.
        scene->DestroyAll();
        return false;
    }
    return true;
}

}  // namespace engine
