/*
 * Builds entities, keeps the active flags of a subtree in step, and searches components up and
 * down the hierarchy. Both Create overloads pass through the scene one, where the scene takes
 * ownership and lists the root before the runtime hears of it. The searches share one predicate
 * type and differ only in the entities they walk.
 */
#include "engine/core/Entity.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace engine {

Entity::Entity(std::string name, Scene* scene) : Object(std::move(name)), scene_(scene) {
    // Added directly, because AttachComponent refuses any Transform and also calls OnAttached and
    // the runtime.
    auto transform = std::make_unique<Transform>();
    transform_ = transform.get();
    transform_->entity_ = this;
    components_.push_back(std::move(transform));
}

Entity::~Entity() {
    // Components go in reverse order of addition; the transform last.
    while (!components_.empty()) {
        // Marked while the component is still whole and in the list; pop_back then destroys it.
        components_.back()->MarkDead();
        components_.pop_back();
    }
}

Entity* Entity::Create(std::string name, Scene* scene) {
    Runtime& runtime = Runtime::Current();
    if (!scene)
        scene = &runtime.Scenes().SceneForNewEntities();
    // Spelled with `new` because the constructor is private, out of reach of std::make_unique.
    Entity* e = scene->Adopt(std::unique_ptr<Entity>(new Entity(std::move(name), scene)));
    scene->AddRoot(e);
    runtime.OnEntityCreated(e);
    return e;
}

Entity* Entity::Create(std::string name, Transform* parent) {
    if (!parent)
        return Create(std::move(name), static_cast<Scene*>(nullptr));
    Entity* e = Create(std::move(name), parent->GetEntity()->GetScene());
    // Until this call the entity is a root of the parent's scene, and OnEntityCreated has already
    // run for it as such.
    e->GetTransform().SetParent(parent, false);
    return e;
}

bool Entity::RefreshActiveInHierarchy() {
    const Transform* parent = transform_->Parent();
    const bool now = activeSelf_ && (!parent || parent->GetEntity()->activeInHierarchy_);
    if (now == activeInHierarchy_)
        return false;
    // Stored before the loop, since each child computes its own flag from this one. Reading just
    // the direct parent is enough for the same reason: that flag already sums up the ancestors
    // above it.
    activeInHierarchy_ = now;
    // A child whose own flag is off stays inactive either way; its subtree
    // is left alone by the same test one level down.
    for (Transform* child : transform_->Children())
        child->GetEntity()->RefreshActiveInHierarchy();
    return true;
}

void Entity::SetActive(bool active) {
    if (activeSelf_ == active)
        return;
    activeSelf_ = active;
    // The whole subtree's flags are settled before any OnEnable/OnDisable
    // runs, so a hook that reads another entity's state sees the new one.
    if (RefreshActiveInHierarchy())
        Runtime::Current().OnActiveInHierarchyChanged(this, activeInHierarchy_);
}

Component* Entity::AttachComponent(std::unique_ptr<Component> component) {
    if (!component)
        return nullptr;
    Component* raw = component.get();
    if (dynamic_cast<Transform*>(raw)) {
        Log::Error("Entity '{}': a second Transform cannot be added", Name());
        return nullptr;
    }
    // The back pointer and the ownership are in place before the two callbacks, so both can reach
    // the entity and find the component in its list.
    raw->entity_ = this;
    components_.push_back(std::move(component));
    raw->OnAttached();
    Runtime::Current().OnComponentAttached(raw);
    return raw;
}

Component* Entity::FindComponent(const Match& match) const {
    for (const auto& c : components_) {
        if (match(*c))
            return c.get();
    }
    return nullptr;
}

void Entity::CollectComponents(const Match& match, std::vector<Component*>& out) const {
    for (const auto& c : components_) {
        if (match(*c))
            out.push_back(c.get());
    }
}

Component* Entity::FindComponentInChildren(const Match& match, bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy())
        return nullptr;
    if (Component* c = FindComponent(match))
        return c;
    for (Transform* child : transform_->Children()) {
        Entity* ce = child->GetEntity();
        // The child's own flag decides here: this entity passed the hierarchy test above, so the
        // child's ancestors are known to be active.
        if (!includeInactive && !ce->activeSelf_)
            continue;
        if (Component* c = ce->FindComponentInChildren(match, includeInactive))
            return c;
    }
    return nullptr;
}

void Entity::CollectComponentsInChildren(const Match& match, bool includeInactive,
                                         std::vector<Component*>& out) const {
    if (!includeInactive && !ActiveInHierarchy())
        return;
    CollectComponents(match, out);
    for (Transform* child : transform_->Children()) {
        Entity* ce = child->GetEntity();
        if (!includeInactive && !ce->activeSelf_)
            continue;
        ce->CollectComponentsInChildren(match, includeInactive, out);
    }
}

Component* Entity::FindComponentInParent(const Match& match) const {
    // Starts at this entity, so its own components win over an ancestor's. Inactive entities are
    // searched too.
    for (const Transform* t = transform_; t; t = t->Parent()) {
        if (Component* c = t->GetEntity()->FindComponent(match))
            return c;
    }
    return nullptr;
}

// Changes just the scene pointers of the subtree; the scenes' own lists are not touched here.
void Entity::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (Transform* child : transform_->Children())
        child->GetEntity()->SetSceneRecursive(scene);
}

}  // namespace engine
