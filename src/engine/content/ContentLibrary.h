#pragma once
// The content folder: scenes, entity templates, data assets and the build
// list, all JSON, all paths relative to the folder (a path that is absolute
// or climbs out of it is refused).
//
//   build.json     {"scenes": ["scenes/first.json", ...]}   (index 0 starts the game)
//   scene          {"entities": [ENTITY, ...]}               (roots in order)
//   ENTITY         {"id": "hero", "name": "Hero", "active": true, "tag": "Untagged", "layer": 0,
//                   "transform": {"position": [x, y, z], "rotation": [x, y, z] (Euler degrees),
//                                 "scale": [x, y, z]},
//                   "components": [{"type": "Mover", "enabled": true, "fields": {...}}],
//                   "children": [ENTITY, ...]}
//                  every key but "name" optional
//   placement      {"template": "templates/x.json", "id", "name", "active", "tag", "layer",
//                   "transform", "overrides": {"<child path>/<ComponentType>": {fields...}}}
//                  an ENTITY built from a template; an empty child path ("/Mover") is the copy's root
//   template       {"entity": ENTITY}
//   data asset     {"type": "ClassName", "fields": {...}}
//   references     {"ref": "<id>"} (the entity, or the first component of the field's type on
//                  it), {"ref": "<id>", "component": "Type"}, {"ref": "<id>/<child path>"} (into a
//                  template copy placed in the file), {"asset": "assets/x.json"},
//                  {"template": "templates/x.json"}, null
//
// Ids belong to their file: a template's ids are its own, and the ids in a
// placement's overrides are those of the file holding the placement.
//
// Loading creates every entity and component first and reads the fields
// afterwards, so references may point forward; creation hooks run once the
// whole scene or copy exists. An error names the file, the JSON path and
// what was expected; the load then fails as a whole and leaves nothing half
// built. Nothing here throws. Main thread only, like the scenes it fills.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/DataAsset.h"
#include "engine/content/EntityTemplate.h"
#include "engine/core/Result.h"
#include "engine/reflect/JsonDocument.h"

namespace engine {
class Entity;
class Scene;
class SceneManager;
class Transform;
}  // namespace engine

namespace engine::reflect {
struct ClassInfo;
}  // namespace engine::reflect

namespace engine::content {

class EntityBuilder;
class FieldReader;
struct IdScope;

class ContentLibrary {
  public:
    ContentLibrary() : ContentLibrary(std::filesystem::path()) {}
    explicit ContentLibrary(std::filesystem::path root);
    ~ContentLibrary();
    ContentLibrary(const ContentLibrary&) = delete;
    ContentLibrary& operator=(const ContentLibrary&) = delete;

    // The current engine context's library. A context whose owner gave none
    // has one over no folder: every load fails saying no content folder was
    // given.
    static ContentLibrary& Current();

    const std::filesystem::path& Root() const { return root_; }

    // Reads build.json: the scene paths, normalised.
    Result<std::vector<std::string>> LoadBuildList();
    // Makes this library the scene loader of `scenes` and hands it the build
    // list (a faulty build list is logged). The loader reports an error
    // instead of loading once this library is gone.
    void Install(SceneManager& scenes);

    // Builds the scene file at `path` into `scene`. On failure nothing this
    // call created remains.
    Status LoadSceneInto(const std::string& path, Scene& scene);
    // The same for a description already in memory (the editor's undo
    // steps); `label` stands for the file name in messages.
    Status LoadSceneFromJson(const nlohmann::json& document, const std::string& label, Scene& scene);
    Status LoadSceneFromDocument(const reflect::JsonValue& document, const std::string& label, Scene& scene);

    // The asset at `path`, loaded on first use and shared for the run; the
    // library owns it (never null on success). Template files load as
    // EntityTemplate. Nothing is logged: the caller words the failure.
    Result<DataAsset*> LoadAsset(const std::string& path);
    // LoadAsset as a T, for game code: a failure or a file of another type is
    // logged and gives null.
    template <typename T>
    T* Load(const std::string& path);
    // Every asset loaded so far, by path (the editor's save, the authoring
    // runner's "what changed").
    std::vector<DataAsset*> LoadedAssets() const;
    // LoadAsset of a template file; another asset type is a failure.
    Result<EntityTemplate*> LoadTemplate(const std::string& path);

    // A copy of the template under `parent` (a root of the active scene when
    // null), with components of its own. Creation hooks run once the whole
    // copy exists. Null (logged) on a content error; nothing of the copy remains.
    Entity* Instantiate(EntityTemplate* tmpl, Transform* parent);
    Entity* Instantiate(const std::string& templatePath, Transform* parent);

    // Reads `fields` into a registered object (tests, the editor). `where`
    // names the source in messages. References to entities resolve against
    // the ids of the object's scene as loaded.
    Status ApplyFields(Object& object, const nlohmann::json& fields, const std::string& where);

    // The scene in the loader's format (the editor's save): template copies
    // come back as placements with the fields that differ as overrides.
    nlohmann::json SaveScene(const Scene& scene);

    // The id `entity` has in its scene file, or empty.
    std::string ContentId(const Entity& entity) const;
    // The template `entity` was copied from when it is a copy's root, or empty.
    std::string TemplatePathOf(const Entity& entity) const;

  private:
    struct EntityInfo;
    Result<DataAsset*> LoadAssetFile(const std::string& path);
    Result<DataAsset*> ReadAssetFile(const std::string& normalized);
    DataAsset* ReadTemplateAsset(const std::string& normalized, reflect::JsonDocument document,
                                 FieldReader& reader);
    const reflect::ClassInfo* FindDataAssetClass(const reflect::JsonValue& document, FieldReader& reader);
    DataAsset* ReadDataAsset(const std::string& normalized, const reflect::JsonValue& document,
                             const IdScope& scope, FieldReader& reader);
    void LogLoadFailure(const std::string& path, const std::string& error);
    void LogTypeMismatch(const std::string& path, const DataAsset& asset, const std::string& wanted);
    void Remember(const EntityBuilder& builder);
    void ForgetDestroyed();

    std::filesystem::path root_;
    std::unordered_map<std::string, std::unique_ptr<DataAsset>> assets_;
    // Assets of a load in progress: committed when the outermost load
    // succeeds, dropped as a whole when it fails, so no cached asset ever
    // points at a half-read one.
    std::vector<std::unique_ptr<DataAsset>> loading_;
    int loadDepth_ = 0;
    std::unordered_map<int64_t, std::unique_ptr<EntityInfo>> entities_;  // by instance id
    size_t entitiesAfterCleanup_ = 0;
    std::shared_ptr<ContentLibrary*> self_;  // the installed loader's way back; nulled on destruction

    // Parsed scene files, so that replaying a level skips the parse (most of
    // a load's cost). An entry is reused only while the file's size and
    // modification time are unchanged, so edits made while the game runs are
    // picked up.
    struct ParsedScene {
        std::filesystem::file_time_type modified;
        std::uintmax_t size = 0;
        std::shared_ptr<const reflect::JsonDocument> document;
    };
    std::unordered_map<std::string, ParsedScene> parsedScenes_;
};

template <typename T>
T* ContentLibrary::Load(const std::string& path) {
    const Result<DataAsset*> loaded = LoadAsset(path);
    if (!loaded) {
        LogLoadFailure(path, loaded.error());
        return nullptr;
    }
    DataAsset* asset = *loaded;
    if (auto* typed = dynamic_cast<T*>(asset))
        return typed;
    LogTypeMismatch(path, *asset, DemangledName(typeid(T)));
    return nullptr;
}

}  // namespace engine::content
