#pragma once
// A component belongs to exactly one entity for its whole life.
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Entity;
class Transform;
class Behaviour;

class Component : public Object {
  public:
    Component() = default;
    ~Component() override = default;

    Entity* GetEntity() const { return entity_; }
    Transform& GetTransform() const;

    // Engine-provided parts (transforms, cameras, renderers, bodies...) say
    // true; game scripts keep the default. The injection list skips built-ins.
    virtual bool IsBuiltIn() const { return false; }
    // The frame loop asks this of every component it walks; cheaper than a
    // dynamic_cast on those hot paths.
    virtual Behaviour* AsBehaviour() { return nullptr; }

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    std::vector<T*> GetComponents() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent() const;

  protected:
    // Runs once the component is on its entity, before any lifecycle hook;
    // used by engine parts to set up state that needs the entity.
    virtual void OnAttached() {}
    // Runs right before the memory goes, after every lifecycle hook.
    virtual void OnDetaching() {}

  private:
    friend class Entity;
    friend class Runtime;
    Entity* entity_ = nullptr;
};

}  // namespace engine
