/*
 * Keeps a scene's entities in two lists: `entities_` owns them in no fixed order, while `roots_`
 * holds plain pointers to the top-level ones in scene order. Searches walk down from the roots and
 * skip inactive subtrees. Ownership enters through Adopt and leaves through Disown, which Release
 * and Transfer build on; each entity stores its own slot, so leaving needs no search.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Runtime.h"

namespace engine {

Scene::Scene(std::string name, std::string path, int buildIndex)
    : name_(std::move(name)), path_(std::move(path)), buildIndex_(buildIndex) {}

Scene::~Scene() {
    // Normally emptied by DestroyAll; whatever is left goes without hooks.
    roots_.clear();
    for (auto& e : entities_)
        e->MarkDead();
    entities_.clear();
}

namespace {
// Testing each entity's own flag on the way down is enough: an inactive parent ends the walk
// before its children are reached.
void CollectDepthFirst(const Entity* e, const Entity::Match& match, std::vector<Component*>& out) {
    if (!e->ActiveSelf())
        return;
    e->CollectComponents(match, out);
    for (Transform* child : e->GetTransform().Children())
        CollectDepthFirst(child->GetEntity(), match, out);
}

Component* FindDepthFirst(const Entity* e, const Entity::Match& match) {
    if (!e->ActiveSelf())
        return nullptr;
    if (Component* c = e->FindComponent(match))
        return c;
    for (Transform* child : e->GetTransform().Children()) {
        if (Component* c = FindDepthFirst(child->GetEntity(), match))
            return c;
    }
    return nullptr;
}

Entity* FindEntityDepthFirst(Entity* e, const std::string& name) {
    if (!e->ActiveSelf())
        return nullptr;
    if (e->Name() == name)
        return e;
    for (Transform* child : e->GetTransform().Children()) {
        if (Entity* found = FindEntityDepthFirst(child->GetEntity(), name))
            return found;
    }
    return nullptr;
}
}  // namespace

void Scene::CollectActive(const Entity::Match& match, std::vector<Component*>& out) const {
    for (Entity* root : roots_)
        CollectDepthFirst(root, match, out);
}

Component* Scene::FindActive(const Entity::Match& match) const {
    for (Entity* root : roots_) {
        if (Component* c = FindDepthFirst(root, match))
            return c;
    }
    return nullptr;
}

Entity* Scene::FindEntity(const std::string& name) const {
    for (Entity* root : roots_) {
        if (Entity* e = FindEntityDepthFirst(root, name))
            return e;
    }
    return nullptr;
}

void Scene::DestroyAll() {
    Runtime* runtime = Runtime::Find();
    // Roots in reverse order so that a root's hooks never see a sibling
    // created after it half gone; each takes its subtree with it.
    while (!roots_.empty()) {
        // Re-read on each round, since hooks may change `roots_`; a root added by a hook is
        // destroyed too.
        Entity* root = roots_.back();
        if (runtime) {
            runtime->DestroyEntityNow(root);
        } else {
            // With no runtime no hooks run, and only the root is released here; its descendants
            // stay in `entities_` until the sweep below.
            RemoveRoot(root);
            Release(root);
        }
    }
    for (auto& e : entities_)
        e->MarkDead();
    entities_.clear();
}

Entity* Scene::Adopt(std::unique_ptr<Entity> entity) {
    Entity* raw = entity.get();
    raw->scene_ = this;
    raw->sceneSlot_ = entities_.size();
    entities_.push_back(std::move(entity));
    return raw;
}

void Scene::AddRoot(Entity* e, int index) {
    // With 3 roots, 0 to 2 insert before that root; -1 or 3 appends.
    if (index < 0 || index >= static_cast<int>(roots_.size())) {
        roots_.push_back(e);
    } else {
        roots_.insert(roots_.begin() + index, e);
    }
}

void Scene::RemoveRoot(Entity* e) {
    // From the back: tearing a scene down removes roots last to first, so
    // this stays linear in the scene's size.
    auto it = std::find(roots_.rbegin(), roots_.rend(), e);
    // A reverse iterator's base is one past its element, hence the `next`: for B in {A, B, C},
    // `it.base()` is C and `next(it).base()` is B.
    if (it != roots_.rend())
        roots_.erase(std::next(it).base());
}

std::unique_ptr<Entity> Scene::Disown(Entity* e) {
    const size_t slot = e->sceneSlot_;
    // The slot may be in range yet hold another scene's numbering, so the pointer must match too.
    if (slot >= entities_.size() || entities_[slot].get() != e)
        return nullptr;
    std::unique_ptr<Entity> owned = std::move(entities_[slot]);
    // The last entity fills the gap: taking slot 1 of 5 moves slot 4's entity to 1 and renumbers
    // it. When the taken slot is itself the last, it is already null and must not be dereferenced.
    if (slot + 1 != entities_.size()) {
        entities_[slot] = std::move(entities_.back());
        entities_[slot]->sceneSlot_ = slot;
    }
    entities_.pop_back();
    return owned;
}

void Scene::Release(Entity* e) {
    std::unique_ptr<Entity> owned = Disown(e);
    if (owned)
        owned->MarkDead();
}

void Scene::Transfer(Entity* e, Scene& from, Scene& to) {
    std::vector<Entity*> subtree{e};
    // Indexed because the vector grows while it is walked. Only ownership moves; neither scene's
    // `roots_` changes here.
    for (size_t i = 0; i < subtree.size(); ++i) {
        for (Transform* child : subtree[i]->GetTransform().Children())
            subtree.push_back(child->GetEntity());
    }
    for (Entity* member : subtree) {
        if (auto owned = from.Disown(member))
            to.Adopt(std::move(owned));
    }
}

}  // namespace engine
