#pragma once
// An entity: a named node of a scene with a Transform (always its first
// component), a tag, a layer, an active flag and owned components in order.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

// Remembers, per dynamic class, whether it is a T (derived, or implementing
// T): a small direct-mapped table keyed by the class's type_info, which
// lives as long as the program. A miss casts once and fills the slot.
template <typename T>
struct TypeTest {
    static bool Of(const Component& c) {
        struct Slot {
            const std::type_info* type = nullptr;
            bool isA = false;
        };
        thread_local Slot slots[16];
        const std::type_info* type = &typeid(c);
        Slot& slot = slots[(reinterpret_cast<uintptr_t>(type) >> 4) & 15];
        if (slot.type != type) {
            slot.isA = dynamic_cast<const T*>(&c) != nullptr;
            slot.type = type;
        }
        return slot.isA;
    }
};

class Entity final : public Object {
  public:
    // Creates a root entity in `scene` (the active scene when null), or a
    // child of `parent` (in the parent's scene).
    static Entity* Create(std::string name, Scene* scene = nullptr);
    static Entity* Create(std::string name, Transform* parent);

    ~Entity() override;

    Transform& GetTransform() { return *transform_; }
    const Transform& GetTransform() const { return *transform_; }
    Scene* GetScene() const { return scene_; }

    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return tag_ == tag; }
    // 0 .. kLayerCount - 1 (see Layers.h); content refuses others, and a
    // layer outside that range is in no mask.
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool ActiveSelf() const { return activeSelf_; }
    // It and every ancestor active. Kept as a flag that SetActive and
    // reparenting update for the subtree they change, so the per-frame
    // searches never walk up the parents.
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // Adds a component. Its creation hook (and OnEnable) run at once when the
    // entity is active in the hierarchy, except while a scene is being loaded:
    // then every creation hook of the scene runs after the whole scene exists.
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        if constexpr (std::is_base_of_v<Behaviour, T>)
            raw->template DeclareFrameMessagesOf<T>();
        AttachComponent(std::move(owned));
        return raw;
    }
    Component* AttachComponent(std::unique_ptr<Component> component);

    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Search primitives: matches by predicate, in the engine's order (an
    // entity's own components in order, then children depth first).
    using Match = std::function<bool(const Component&)>;
    Component* FindComponent(const Match& match) const;
    void CollectComponents(const Match& match, std::vector<Component*>& out) const;
    // On this entity and below. Without includeInactive, inactive entities and
    // everything below them are skipped (this entity included).
    Component* FindComponentInChildren(const Match& match, bool includeInactive) const;
    void CollectComponentsInChildren(const Match& match, bool includeInactive,
                                     std::vector<Component*>& out) const;
    Component* FindComponentInParent(const Match& match) const;

    template <typename T>
    T* GetComponent() const {
        return static_cast<T*>(FindComponent(IsA<T>()));
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<Component*> found;
        CollectComponents(IsA<T>(), found);
        return Cast<T>(found);
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        return Resolve<T>(FindComponentInChildren(IsA<T>(), includeInactive));
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<Component*> found;
        CollectComponentsInChildren(IsA<T>(), includeInactive, found);
        return Cast<T>(found);
    }
    template <typename T>
    T* GetComponentInParent() const {
        return Resolve<T>(FindComponentInParent(IsA<T>()));
    }

    // Type test used by every search: "of type T or derived", interfaces
    // included. Whether a class is a T depends on the class alone, so the
    // answer is remembered per class: a scene-wide search over thousands of
    // components pays one cast per class it meets, not one per component.
    template <typename T>
    static Match IsA() {
        return [](const Component& c) { return TypeTest<T>::Of(c); };
    }
    template <typename T>
    static T* Resolve(Component* c) {
        return c ? dynamic_cast<T*>(c) : nullptr;
    }
    template <typename T>
    static std::vector<T*> Cast(const std::vector<Component*>& in) {
        std::vector<T*> out;
        out.reserve(in.size());
        for (Component* c : in)
            out.push_back(dynamic_cast<T*>(c));
        return out;
    }

  private:
    friend class Scene;
    friend class Runtime;
    friend class Transform;
    Entity(std::string name, Scene* scene);

    void SetSceneRecursive(Scene* scene);
    // Recomputes the flag from activeSelf_ and the parent's flag and pushes a
    // change down the subtree; returns whether this entity's flag changed.
    bool RefreshActiveInHierarchy();

    std::vector<std::unique_ptr<Component>> components_;
    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;
    size_t sceneSlot_ = 0;  // index in the owning scene's entity list
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;  // a new entity is an active root
    // Built inside the open activation batch; cleared when it closes.
    bool inActivationBatch_ = false;
};

template <typename T>
T* Component::GetComponent() const {
    return entity_ ? entity_->GetComponent<T>() : nullptr;
}
template <typename T>
std::vector<T*> Component::GetComponents() const {
    return entity_ ? entity_->GetComponents<T>() : std::vector<T*>{};
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return entity_ ? entity_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <typename T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return entity_ ? entity_->GetComponentsInChildren<T>(includeInactive) : std::vector<T*>{};
}
template <typename T>
T* Component::GetComponentInParent() const {
    return entity_ ? entity_->GetComponentInParent<T>() : nullptr;
}

}  // namespace engine
