#pragma once
// Writes a loaded scene back in the loader's format. Entities keep the ids
// they were loaded with; others get one (from their name) only when
// something refers to them. A template copy is written as a placement whose
// overrides are the fields that differ from a fresh copy; a copy whose
// structure has changed (components or children added, removed, renamed or
// disabled) cannot be described that way and is written in full instead, so
// nothing is lost.
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/reflect/LoadContext.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine {
class Component;
class Entity;
class Scene;
}  // namespace engine

namespace engine::content {

class ContentLibrary;

// What a newly made instance of each class writes for its fields: content
// leaves out the fields equal to these, as the loader gives an absent field
// that value. A class content cannot make (abstract, or whose construction
// throws) has none, and all its fields are written.
class FieldDefaults {
  public:
    const nlohmann::json& Of(const reflect::ClassInfo& info);

  private:
    std::unordered_map<const reflect::ClassInfo*, nlohmann::json> cache_;
};
// `fields` without the members whose values equal those in `defaults`.
nlohmann::json WithoutDefaults(nlohmann::json fields, const nlohmann::json& defaults);
// Floats land in JSON as doubles; this writes each one that is exactly a
// float at float precision, as it was authored ("0.1").
void TidyFloats(nlohmann::json& value);

class SceneWriter {
  public:
    explicit SceneWriter(ContentLibrary& library);
    ~SceneWriter();
    SceneWriter(const SceneWriter&) = delete;
    SceneWriter& operator=(const SceneWriter&) = delete;
    nlohmann::json Write(const Scene& scene);

  private:
    struct ComponentSnapshot {
        const reflect::ClassInfo* info = nullptr;
        bool enabled = true;
        nlohmann::json fields;  // references written relative to the copy's root
        Component* live = nullptr;
    };
    struct EntitySnapshot {
        Entity* live = nullptr;
        std::string name;
        bool active = true;
        std::string tag;
        int layer = 0;
        Vec3 position{0.f};
        Quat rotation{1, 0, 0, 0};
        Vec3 scale{1.f};
        std::vector<ComponentSnapshot> components;
        std::vector<EntitySnapshot> children;
    };
    struct Override {
        std::string key;  // "<child path>/<Type>"
        Component* component = nullptr;
        const reflect::ClassInfo* info = nullptr;
        std::vector<std::string> fields;
    };
    struct Placement {
        std::string templatePath;
        bool active = false, tag = false, layer = false;
        bool position = false, rotation = false, scale = false;
        std::vector<Override> overrides;
    };

    class SceneRefs;
    class RelativeRefs;

    void Plan(Entity* entity);
    void Cover(Entity* entity, Entity* root);
    bool TryPlacement(Entity* root, const std::string& templatePath, Placement& out);
    bool Compare(const EntitySnapshot& live, const EntitySnapshot& fresh, const std::string& childPath,
                 Entity* root, bool isRoot, Placement& out);
    const EntitySnapshot* FreshCopy(const std::string& templatePath);
    EntitySnapshot Snapshot(Entity* entity, reflect::SaveContext& refs);

    nlohmann::json WriteNode(Entity* entity, const std::string& pointer);
    nlohmann::json WriteEntity(Entity* entity, const std::string& pointer);
    nlohmann::json WritePlacement(Entity* entity, const Placement& placement);
    std::string IdFor(Entity* entity);
    std::string NewId(const std::string& name);

    ContentLibrary& library_;
    const Scene* scene_ = nullptr;
    std::unique_ptr<SceneRefs> refs_;
    std::unordered_map<const Entity*, Placement> placements_;
    std::unordered_map<const Entity*, Entity*> coveredBy_;  // inside a placement -> its root
    std::unordered_map<const Entity*, std::string> ids_;
    std::unordered_set<std::string> usedIds_;
    std::vector<std::pair<const Entity*, std::string>> pointers_;  // entity -> JSON pointer
    std::map<std::string, std::unique_ptr<EntitySnapshot>> fresh_;
    FieldDefaults defaults_;
};

// All registered fields of `object` (the class, then its bases; a name a
// derived class already wrote is skipped).
nlohmann::json WriteFields(const Object& object, const reflect::ClassInfo& info, reflect::SaveContext& refs);
// One field by name, found the same way (null when there is none).
nlohmann::json WriteField(const Object& object, const reflect::ClassInfo& info, const std::string& name,
                          reflect::SaveContext& refs);

}  // namespace engine::content
