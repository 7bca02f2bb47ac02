#pragma once
// Loaded scenes and the build list. A load by path or build index is applied
// at the start of the next frame and replaces every loaded scene; a failed
// load logs its content error and keeps the scenes that were there.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/core/Scene.h"

namespace engine {

class Runtime;

class SceneManager {
  public:
    explicit SceneManager(Runtime& runtime);
    ~SceneManager();

    // Fills `scene` from the content at `path`. Fails with a message naming
    // the file, the JSON path and what was expected.
    using Loader = std::function<Status(const std::string& path, Scene& scene)>;
    void SetLoader(Loader loader) { loader_ = std::move(loader); }

    void SetBuildList(std::vector<std::string> paths) { buildList_ = std::move(paths); }
    const std::vector<std::string>& BuildList() const { return buildList_; }
    int BuildIndexOf(const std::string& path) const;  // -1 when not listed

    // Requests a load for the start of the next frame (the last request wins).
    void LoadScene(const std::string& path);
    bool LoadScene(int buildIndex);  // false (logged) for an index outside the list
    bool HasPendingLoad() const { return !pending_.empty(); }
    // Loads at once; used by the host for the first scene and by tests.
    bool LoadNow(const std::string& path);
    // LoadNow with `fill` building the scene in place of the loader (the
    // editor's undo steps and play/stop restore a scene from a description
    // in memory); the scene keeps `path` and its build index, and a failure
    // keeps the old scenes as LoadNow does.
    bool LoadNowWith(const std::string& path, const Loader& fill);

    Scene* ActiveScene() const;
    int ActiveBuildIndex() const;  // -1 when no scene or not in the build list
    Scene* GetSceneByName(const std::string& name) const;
    int SceneCount() const { return static_cast<int>(scenes_.size()); }
    const std::vector<std::unique_ptr<Scene>>& Scenes() const { return scenes_; }
    // Counts loads that replaced the scenes (tests, the host's summary).
    int LoadCount() const { return loadCount_; }

    // A code-built scene, replacing every loaded one at once (tests).
    Scene& CreateScene(const std::string& name);
    // The scene new root entities go to; one is created when none is loaded.
    Scene& SceneForNewEntities();

    void ApplyPendingLoad();
    void UnloadAll();

  private:
    Runtime& runtime_;
    Loader loader_;
    std::vector<std::string> buildList_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::string pending_;
    int loadCount_ = 0;
};

// Scene name from a path: the file name without folders and extension.
std::string SceneNameFromPath(const std::string& path);

}  // namespace engine
