#pragma once
// A loaded scene: owns its entities; roots keep their scene order.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Entity.h"

namespace engine {

class Scene {
  public:
    Scene(std::string name, std::string path, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& Path() const { return path_; }
    // Position in the build list, -1 for scenes outside it.
    int BuildIndex() const { return buildIndex_; }
    const std::vector<Entity*>& RootEntities() const { return roots_; }
    int EntityCount() const { return static_cast<int>(entities_.size()); }

    // Every component matching on active entities, roots in scene order,
    // depth first, an entity's components before its children's.
    void CollectActive(const Entity::Match& match, std::vector<Component*>& out) const;
    Component* FindActive(const Entity::Match& match) const;
    Entity* FindEntity(const std::string& name) const;  // active entities, first in hierarchy order

    // Destroys every entity now (hooks run), used when the scene is replaced.
    void DestroyAll();

  private:
    friend class Entity;
    friend class Transform;
    friend class Runtime;
    Entity* Adopt(std::unique_ptr<Entity> entity);
    void AddRoot(Entity* e, int index = -1);
    void RemoveRoot(Entity* e);
    void Release(Entity* e);  // frees memory of a destroyed entity
    // Moves ownership of `e` and everything below it to another scene.
    static void Transfer(Entity* e, Scene& from, Scene& to);
    std::unique_ptr<Entity> Disown(Entity* e);

    std::string name_;
    std::string path_;
    int buildIndex_;
    std::vector<std::unique_ptr<Entity>> entities_;
    std::vector<Entity*> roots_;
};

}  // namespace engine
