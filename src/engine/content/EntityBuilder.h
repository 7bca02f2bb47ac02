#pragma once
// Builds entities from scene and template descriptions in two passes: first
// every entity (transform, tag, layer, active flag) and every component,
// then every component's fields, so that references may point forward in the
// file. The caller holds a Runtime::ActivationBatch around both passes, so no
// creation hook runs before the whole description exists.
#include <array>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/FieldReader.h"
#include "engine/core/Object.h"

namespace engine {
class Component;
class Entity;
class Scene;
class Transform;
}  // namespace engine

namespace engine::content {

class ContentLibrary;
class EntityTemplate;

class EntityBuilder {
  public:
    // Bounds of one build, so that content cannot exhaust the stack (each
    // level of children or of a template placed inside a template is one
    // level of recursion) or memory (templates that each place a few others
    // multiply). Beyond either, the build fails naming the file.
    static constexpr int MaxDepth = 256;
    static constexpr size_t MaxEntities = 100'000;

    // What a build learned about its entities, for saving them back: the id
    // an entity has in the scene file, and the template a copy came from.
    struct Record {
        Entity* entity = nullptr;
        std::string id;            // empty unless it is an id of the scene file
        std::string templatePath;  // empty unless the entity is a template copy's root
    };

    // The first error goes to `error`; the JSON documents passed in must
    // outlive the builder (it points into them).
    EntityBuilder(ContentLibrary& library, std::string& error);

    // First pass over a scene file: its root entities go into `scene`.
    bool CreateScene(const std::string& file, const reflect::JsonValue& document, Scene& scene);
    // First pass for one copy of `tmpl` under `parent` (a root of `scene`
    // when null). Returns the copy's root, or null.
    Entity* CreateCopy(const EntityTemplate& tmpl, Scene& scene, Transform* parent);
    // Second pass: every component's fields.
    bool ReadFields();
    // Destroys whatever the first pass created (after a failure).
    void DestroyCreated();

    const std::vector<Record>& Records() const { return records_; }

  private:
    struct Pending {
        Component* target;
        const reflect::ClassInfo* info;
        const reflect::JsonValue* fields;
        const IdScope* scope;
    };

    // An entity's or placement's members by key, null where absent (the
    // key order is the builder's own table).
    using EntityMembers = std::array<const reflect::JsonValue*, 10>;

    Entity* CreateEntity(const reflect::JsonValue& node, IdScope& scope, Scene& scene, Transform* parent);
    Entity* PlaceTemplate(const EntityMembers& members, IdScope& scope, Scene& scene, Transform* parent);
    bool CreateComponent(const reflect::JsonValue& node, IdScope& scope, Entity& entity);
    bool ReadOverrides(const reflect::JsonValue& overrides, const IdScope& scope, Entity& root);
    bool ReadId(const reflect::JsonValue* id, bool placement, IdScope& scope, Entity& entity);
    bool ReadEntityState(const EntityMembers& members, Entity& entity);
    bool ReadTransform(const reflect::JsonValue& node, Transform& transform);
    bool CheckKeys(const reflect::JsonValue& node, std::initializer_list<std::string_view> keys,
                   const char* what);
    bool IsSceneScope(const IdScope& scope) const { return buildingScene_ && &scope == &scopes_.front(); }

    ContentLibrary& library_;
    std::string& error_;
    FieldReader reader_;
    std::deque<IdScope> scopes_;  // a deque: Pending entries point at scopes
    std::vector<Pending> pending_;
    std::vector<Ref<Entity>> created_;  // entities whose parent this build did not create
    std::vector<std::string> templateStack_;
    std::vector<Record> records_;
    Transform* externalParent_ = nullptr;  // the parent a copy goes under
    int depth_ = 0;                        // entities being created, one inside the other
    size_t entityCount_ = 0;               // entities this build has created
    bool buildingScene_ = false;
};

}  // namespace engine::content
