/*
 * Edits a scene by comparing whole descriptions of it rather than by recording individual
 * operations. Field, transform, hierarchy and button edits all funnel into Change, which captures
 * the scene and the loaded assets, runs a callback, captures them again, and then either restores
 * the first state or keeps the pair in history_. Undo, redo, stop and the end of a pose go the
 * other way, through Rebuild and PutAssets. A rebuild replaces the entities, so pointers to them
 * must not be held across one; paths of sibling indices are kept instead. Open or Adopt has to
 * come first, because Rebuild and Save work on scenePath_.
 */
#include "editor/EditorSession.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/content/AssetWriter.h"
#include "engine/content/ContentFile.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"

namespace editor {

using nlohmann::json;
namespace content = engine::content;
using engine::Entity;
using engine::Log;

// Both are kept as references, so the library and the scene manager must outlive the session.
EditorSession::EditorSession(content::ContentLibrary& library, engine::SceneManager& scenes)
    : library_(library), scenes_(scenes) {}

// Play and pose are wound up before the load is tried, so when LoadNow fails the session is left
// in edit mode with its history intact. At most one of the two has work to do: Play ends a pose,
// and BeginPose refuses while playing.
bool EditorSession::Open(const std::string& path) {
    if (playing_)
        Stop();
    EndPose();
    if (!scenes_.LoadNow(path))
        return false;
    Adopt(path);
    return true;
}

// posing_ is cleared before RefreshDirty because Authored would otherwise return the emptied
// authored_ instead of the live scene. saved_ is taken from the scene as the library describes it,
// not from the file's text, so a freshly opened scene does not count as changed merely because its
// file is laid out differently.
void EditorSession::Adopt(const std::string& path) {
    scenePath_ = path;
    posing_ = false;
    authored_ = json();
    gesture_ = false;
    gestureStep_ = SIZE_MAX;
    history_.clear();
    cursor_ = 0;
    selection_.clear();
    saved_ = Describe();
    RefreshDirty();
}

engine::Scene* EditorSession::GetScene() const {
    return scenes_.ActiveScene();
}

Entity* EditorSession::Selected() const {
    return Find(selection_);
}

void EditorSession::Select(Entity* entity) {
    selection_ = PathOf(entity);
}

// A null value stands for "no scene". Each call serialises the whole scene, so it belongs in edits
// and not in per-frame code.
json EditorSession::Describe() const {
    engine::Scene* scene = GetScene();
    return scene ? library_.SaveScene(*scene) : json();
}

// Entity templates are left out, so edits, undo and Stop neither compare nor restore them. Change
// calls this before and after every edit, so its cost grows with the number of loaded assets.
std::map<std::string, json> EditorSession::AssetFields() const {
    std::map<std::string, json> out;
    content::AssetWriter writer(library_);
    for (content::DataAsset* asset : library_.LoadedAssets()) {
        if (!dynamic_cast<content::EntityTemplate*>(asset))
            out.emplace(asset->Path(), writer.Snapshot(*asset));
    }
    return out;
}

// Loads under the current scenePath_ but takes the content from `description` instead of the file.
// Callers restore selection_ and the assets themselves, as this touches neither.
bool EditorSession::Rebuild(const json& description) {
    return scenes_.LoadNowWith(scenePath_,
                               [this, &description](const std::string& path, engine::Scene& scene) {
                                   return library_.LoadSceneFromJson(description, path, scene);
                               });
}

// Assets are looked up by path again rather than by a kept pointer. One that fails to load or
// restore is logged and the rest are still put back.
void EditorSession::PutAssets(const std::map<std::string, json>& fields) {
    content::AssetWriter writer(library_);
    for (const auto& [path, values] : fields) {
        const engine::Result<content::DataAsset*> asset = library_.LoadAsset(path);
        if (!asset) {
            Log::Error("Editor: the asset {} could not be restored: {}", path, asset.error());
            continue;
        }
        if (const engine::Status restored = writer.Restore(**asset, values); !restored)
            Log::Error("Editor: the asset {} could not be restored: {}", path, restored.error());
    }
}

// The scene is compared as a whole value with saved_, so undoing back to the saved state clears
// the flag without any count of steps.
void EditorSession::RefreshDirty() {
    content::AssetWriter writer(library_);
    assetsDirty_ = !writer.ChangedAssets().empty();
    sceneDirty_ = Authored() != saved_;
}

// Climbs from the entity to its root, collecting sibling indices, then reverses them: {2, 0, 1} is
// the second child of the first child of the third root. A null entity or one of another scene
// gives an empty path, which Find turns back into null.
std::vector<int> EditorSession::PathOf(Entity* entity) const {
    std::vector<int> path;
    if (!entity || entity->GetScene() != GetScene())
        return path;
    for (Entity* e = entity; e;) {
        engine::Transform* parent = e->GetTransform().Parent();
        if (parent) {
            path.push_back(e->GetTransform().GetSiblingIndex());
            e = parent->GetEntity();
        } else {
            const auto& roots = e->GetScene()->RootEntities();
            // A root that is not in the list gets the index roots.size(), which Find rejects as
            // out of range.
            path.push_back(static_cast<int>(std::find(roots.begin(), roots.end(), e) - roots.begin()));
            e = nullptr;
        }
    }
    std::reverse(path.begin(), path.end());
    return path;
}

// Follows the path down from the root list and gives null as soon as an index does not fit. A path
// names a place, not an identity: after a change of the hierarchy the same path may lead to
// another entity.
Entity* EditorSession::Find(const std::vector<int>& path) const {
    engine::Scene* scene = GetScene();
    if (!scene || path.empty())
        return nullptr;
    const auto& roots = scene->RootEntities();
    if (path[0] < 0 || static_cast<size_t>(path[0]) >= roots.size())
        return nullptr;
    Entity* e = roots[path[0]];
    for (size_t i = 1; i < path.size(); ++i) {
        const auto& children = e->GetTransform().Children();
        if (path[i] < 0 || static_cast<size_t>(path[i]) >= children.size())
            return nullptr;
        e = children[path[i]]->GetEntity();
    }
    return e;
}

namespace {

// Lays `patch` (json::diff of the live scene before and after an edit made
// while posing) onto the description without simulated state. The two
// descriptions have one shape, but a member one of them leaves out (a value
// at its default) may stand in the other: a replacement of a member that is
// missing adds it, a removal of one that is missing does nothing, and missing
// objects on the way are made. False when the patch addresses an array
// element the description does not have (the shapes differ after all).
bool IsIndex(const std::string& token) {
    // Accepts digits only, so that the std::stoull calls below never meet text such as "-", on
    // which they would throw.
    return !token.empty() && token.find_first_not_of("0123456789") == std::string::npos;
}

// Applies one JSON Patch operation, of the three kinds handled here. With the document {}, a
// "replace" of /a/b by 5 gives {"a": {"b": 5}}, where a strict patch would fail because the member
// is missing.
bool LayOne(json& document, const json& op) {
    const std::string kind = op.at("op").get<std::string>();
    if (kind != "add" && kind != "replace" && kind != "remove")
        return false;
    const json::json_pointer path(op.at("path").get<std::string>());
    // An empty pointer addresses the whole document, which can be replaced but has no parent to be
    // removed from.
    if (path.empty()) {
        if (kind == "remove")
            return false;
        document = op.at("value");
        return true;
    }
    std::vector<std::string> tokens;
    // Splits off every token but the last by walking up the pointer: /a/2/b gives {"a", "2"} here,
    // and "b" becomes the key below.
    for (json::json_pointer p = path.parent_pointer(); !p.empty(); p = p.parent_pointer())
        tokens.insert(tokens.begin(), p.back());
    json* parent = &document;
    for (const std::string& token : tokens) {
        if (parent->is_array()) {
            if (!IsIndex(token) || std::stoull(token) >= parent->size())
                return false;
            parent = &(*parent)[std::stoull(token)];
        } else if (parent->is_object() || parent->is_null()) {
            // Checked before the lookup below, since operator[] would create the missing member
            // and a removal would leave an empty object behind.
            if (kind == "remove" && !parent->contains(token))
                return true;  // nothing there to remove
            parent = &(*parent)[token];
        } else {
            return false;
        }
    }
    const std::string key = path.back();
    if (parent->is_array()) {
        // In a JSON Pointer "-" means the place after the last element, so it only makes sense for
        // an add.
        if (key == "-" && kind == "add") {
            parent->push_back(op.at("value"));
            return true;
        }
        if (!IsIndex(key))
            return false;
        const size_t index = std::stoull(key);
        // An add may use the index just past the end, the others may not: with three elements,
        // adding at 3 appends, while replacing or removing at 3 is refused.
        if (kind == "add" && index <= parent->size())
            parent->insert(parent->begin() + static_cast<std::ptrdiff_t>(index), op.at("value"));
        else if (kind == "replace" && index < parent->size())
            (*parent)[index] = op.at("value");
        else if (kind == "remove" && index < parent->size())
            parent->erase(index);
        else
            return false;
        return true;
    }
    if (!parent->is_object() && !parent->is_null())
        return false;
    if (kind == "remove") {
        if (parent->is_object())
            parent->erase(key);
    } else
        (*parent)[key] = op.at("value");
    return true;
}

// Operations are applied in order, since each one's array indices assume that the earlier ones
// were done. A false return can leave the document half patched, so Change passes a copy.
bool LayOnto(json& document, const json& patch) {
    for (const json& op : patch)
        if (!LayOne(document, op))
            return false;
    return true;
}

}  // namespace

bool EditorSession::Edit(const std::string& label, const std::function<void()>& change) {
    return Change(label, Shape::Kept, change);
}

// The one path by which edits reach the history. True means the change ran through, even if it
// altered nothing and left no step. While playing, the change is applied but not recorded, so the
// history still fits the scene that Stop puts back.
bool EditorSession::Change(const std::string& label, Shape shape, const std::function<void()>& change) {
    if (!GetScene())
        return false;
    // The callers of a shape change found their objects again after this.
    if (shape == Shape::Changed && posing_)
        throw std::logic_error("EditorSession: a change of the hierarchy while posing");
    Step step;
    step.label = label;
    step.sceneBefore = Authored();
    step.assetsBefore = AssetFields();
    step.selectionBefore = selection_;
    // Needed only while posing, where Authored does not show the live scene. It serves as the base
    // of the diff and tells whether a failed change touched the scene at all.
    const json liveBefore = posing_ ? Describe() : json();
    try {
        change();
        // Destruction asked for by the change happens now, so the
        // description after it no longer holds what went.
        engine::Runtime::Current().FlushDestroyed();
    } catch (const std::exception& e) {
        Log::Error("Editor: {} failed: {}; the scene and the assets are as they were", label, e.what());
        if (!posing_) {
            // The live scene is the authored one here, so it can be rebuilt without a comparison.
            Rebuild(step.sceneBefore);
        } else if (Describe() != liveBefore) {
            // The live scene cannot be put back with its pose; the scene is.
            Log::Warning("Editor: the pose was reset");
            posing_ = false;
            Rebuild(authored_);
        }
        PutAssets(step.assetsBefore);
        selection_ = step.selectionBefore;
        return false;
    }
    if (posing_) {
        // Only the difference made by the change is carried over. If the pose turned a bone from 0
        // to 30 and the edit renames an entity, both live descriptions hold 30, the diff holds
        // just the name, and authored_ keeps the bone at 0.
        json laid = authored_;
        if (!LayOnto(laid, json::diff(liveBefore, Describe()))) {
            Log::Error(
                "Editor: {} could not be told from the pose; the pose was reset and the edit taken back",
                label);
            posing_ = false;
            Rebuild(authored_);
            PutAssets(step.assetsBefore);
            selection_ = step.selectionBefore;
            return false;
        }
        authored_ = std::move(laid);
    }
    step.sceneAfter = Authored();
    step.assetsAfter = AssetFields();
    step.selectionAfter = selection_;
    // Only the assets the edit changed are kept in the step.
    for (auto it = step.assetsBefore.begin(); it != step.assetsBefore.end();) {
        const auto after = step.assetsAfter.find(it->first);
        if (after != step.assetsAfter.end() && after->second == it->second) {
            step.assetsAfter.erase(after);
            it = step.assetsBefore.erase(it);
        } else {
            ++it;
        }
    }
    // Checked after the unchanged assets were dropped, so two empty maps mean that no asset
    // differs.
    if (step.sceneAfter == step.sceneBefore && step.assetsBefore.empty() && step.assetsAfter.empty())
        return true;
    if (!playing_) {
        // After a gesture's first edit is pushed at index 4, gestureStep_ is 4 and cursor_ is 5,
        // so the next edit merges; an undo in between breaks the match and a new step starts. The
        // size check covers an empty history, where SIZE_MAX + 1 wraps to 0 and equals cursor_.
        if (gesture_ && gestureStep_ + 1 == cursor_ && gestureStep_ < history_.size()) {
            MergeIntoGestureStep(step);
        } else {
            // Steps that were undone are dropped, as they no longer follow from the present state:
            // with cursor_ at 2 of 5 steps, the last three go.
            history_.resize(cursor_);
            history_.push_back(std::move(step));
            cursor_ = history_.size();
            if (gesture_)
                gestureStep_ = cursor_ - 1;
        }
    }
    RefreshDirty();
    return true;
}

// Keeps the open step's sceneBefore and takes over the newer sceneAfter. An asset touched by only
// some of the gesture's edits keeps its latest after value, because a step lists just the assets
// its own edit changed.
void EditorSession::MergeIntoGestureStep(Step& step) {
    Step& open = history_[gestureStep_];
    open.sceneAfter = std::move(step.sceneAfter);
    open.selectionAfter = step.selectionAfter;
    for (auto& [path, before] : step.assetsBefore)
        open.assetsBefore.emplace(path, std::move(before));  // the first edit's value stays
    for (auto& [path, after] : step.assetsAfter)
        open.assetsAfter[path] = std::move(after);
    for (auto it = open.assetsBefore.begin(); it != open.assetsBefore.end();) {
        const auto after = open.assetsAfter.find(it->first);
        if (after != open.assetsAfter.end() && after->second == it->second) {
            open.assetsAfter.erase(after);
            it = open.assetsBefore.erase(it);
        } else {
            ++it;
        }
    }
    // Dragged back to where it began: nothing happened.
    if (open.sceneAfter == open.sceneBefore && open.assetsBefore.empty() && open.assetsAfter.empty()) {
        // The gesture's step is the last one in the history, since pushing it cut off whatever
        // followed. With gestureStep_ reset, a later edit of the same gesture opens a new step.
        history_.pop_back();
        cursor_ = history_.size();
        gestureStep_ = SIZE_MAX;
    }
}

// Forgetting the previous gesture's step keeps the first edit of this one from merging into it.
void EditorSession::BeginGesture() {
    gesture_ = true;
    gestureStep_ = SIZE_MAX;
}

void EditorSession::EndGesture() {
    gesture_ = false;
    gestureStep_ = SIZE_MAX;
}

// The description has to be taken before physics or IK moves anything, because it stands in for
// the scene until the pose ends.
void EditorSession::BeginPose() {
    if (playing_ || posing_ || !GetScene())
        return;
    authored_ = Describe();
    posing_ = true;
}

// The selection's path still fits after the rebuild, since edits made during a pose keep the
// hierarchy's shape. authored_ is emptied last because Rebuild reads from it.
void EditorSession::EndPose() {
    if (!posing_)
        return;
    posing_ = false;
    const std::vector<int> selection = selection_;
    if (!Rebuild(authored_))
        Log::Error("Editor: the scene could not be put back as it was before the pose");
    selection_ = selection;
    authored_ = json();
}

// A refused value is turned into an exception, which is how a callback tells Change to restore
// everything and return false.
bool EditorSession::SetField(engine::Object& target, const std::string& field, const json& value) {
    return Edit(fmt::format("Set {}", field), [&] {
        const engine::Status applied = library_.ApplyFields(target, json{{field, value}}, "inspector");
        if (!applied)
            throw std::runtime_error(applied.error());
    });
}

// Takes pointers to the caller's pointers so it can redirect them. All paths are read before
// EndPose, as the old entities cannot be asked afterwards. Without a pose nothing is rebuilt and
// the pointers stay as they are.
void EditorSession::EndPoseFor(std::initializer_list<Entity**> entities) {
    if (!posing_)
        return;
    std::vector<std::vector<int>> paths;
    for (Entity** e : entities)
        paths.push_back(*e ? PathOf(*e) : std::vector<int>());
    EndPose();
    size_t i = 0;
    for (Entity** e : entities) {
        if (*e)
            *e = Find(paths[i]);
        ++i;
    }
}

namespace {
// Null passes through both helpers, so "no parent" keeps meaning the root level. Callers hold the
// parent as an entity because EndPoseFor can find entities again, but not transforms.
Entity* EntityOf(engine::Transform* t) {
    return t ? t->GetEntity() : nullptr;
}
engine::Transform* TransformOf(Entity* e) {
    return e ? &e->GetTransform() : nullptr;
}
}  // namespace

Entity* EditorSession::CreateEntity(const std::string& name, engine::Transform* parent) {
    Entity* parentEntity = EntityOf(parent);
    EndPoseFor({&parentEntity});
    Entity* made = nullptr;
    Change(fmt::format("Create {}", name), Shape::Changed, [&] {
        made = Entity::Create(name, GetScene());
        if (parentEntity)
            made->GetTransform().SetParent(&parentEntity->GetTransform(), false);
        Select(made);
    });
    // Selecting the new entity is the callback's last act, and a failed edit puts the old
    // selection back, so the selection serves as the test of success.
    return Selected() == made ? made : nullptr;
}

Entity* EditorSession::Instantiate(const std::string& templatePath, engine::Transform* parent) {
    Entity* parentEntity = EntityOf(parent);
    EndPoseFor({&parentEntity});
    Entity* made = nullptr;
    Change(fmt::format("Instantiate {}", templatePath), Shape::Changed, [&] {
        made = library_.Instantiate(templatePath, TransformOf(parentEntity));
        if (!made)
            throw std::runtime_error(fmt::format("the template {} could not be instantiated", templatePath));
        Select(made);
    });
    return made && Selected() == made ? made : nullptr;
}

bool EditorSession::Delete(Entity* entity) {
    EndPoseFor({&entity});
    if (!entity)
        return false;
    // The label is built before the change runs, while the entity still exists. Destroy only asks
    // for destruction; Change flushes it before describing the scene again.
    return Change(fmt::format("Delete {}", entity->Name()), Shape::Changed, [&] {
        if (Selected() == entity)
            selection_.clear();
        engine::Object::Destroy(entity);
    });
}

bool EditorSession::Rename(Entity* entity, const std::string& name) {
    return entity && Edit("Rename", [&] { entity->SetName(name); });
}

bool EditorSession::SetActive(Entity* entity, bool active) {
    return entity && Edit(active ? "Activate" : "Deactivate", [&] { entity->SetActive(active); });
}

bool EditorSession::Reparent(Entity* entity, engine::Transform* parent, int index) {
    Entity* parentEntity = EntityOf(parent);
    EndPoseFor({&entity, &parentEntity});
    return entity && Change("Move in hierarchy", Shape::Changed, [&] {
               // Has to be read before the move, because moving the entity changes its path: root
               // 3 placed under root 0 at index 1 goes from {3} to {0, 1}.
               const bool selected = Selected() == entity;
               entity->GetTransform().SetParent(TransformOf(parentEntity), true);
               entity->GetTransform().SetSiblingIndex(index);
               if (selected)
                   Select(entity);
           });
}

bool EditorSession::AddComponent(Entity* entity, const engine::reflect::ClassInfo& info) {
    EndPoseFor({&entity});
    return entity && Change(fmt::format("Add {}", info.name), Shape::Changed, [&] {
               if (!info.create || !info.isComponent)
                   throw std::runtime_error(fmt::format("{} is not a component that can be made", info.name));
               std::unique_ptr<engine::Object> made = info.create();
               auto* component = dynamic_cast<engine::Component*>(made.get());
               if (!component)
                   throw std::runtime_error(fmt::format("{} did not make a component", info.name));
               // Ownership is given up only after the cast succeeded, so an object of the wrong
               // kind is still destroyed by `made` when the exception is thrown.
               made.release();
               entity->AttachComponent(std::unique_ptr<engine::Component>(component));
           });
}

bool EditorSession::RemoveComponent(engine::Component* component) {
    if (!component)
        return false;
    Entity* owner = component->GetEntity();
    const auto& components = owner->Components();
    const auto at = std::find_if(components.begin(), components.end(),
                                 [component](const auto& c) { return c.get() == component; });
    // The index outlives the rebuild that ending a pose causes, the component pointer does not. A
    // component missing from the list yields the list's size, which the check below turns into
    // false.
    const size_t index = static_cast<size_t>(at - components.begin());
    EndPoseFor({&owner});
    if (!owner || index >= owner->Components().size())
        return false;
    component = owner->Components()[index].get();
    return Change("Remove component", Shape::Changed, [&] { engine::Object::Destroy(component); });
}

// A position with fewer than three elements, or with one that is not a number, throws inside the
// callback before the transform is touched, so the edit is taken back and logged.
bool EditorSession::MoveTo(Entity* entity, const json& localPosition) {
    return entity && Edit("Move", [&] {
               entity->GetTransform().SetLocalPosition(engine::Vec3(localPosition.at(0).get<float>(),
                                                                    localPosition.at(1).get<float>(),
                                                                    localPosition.at(2).get<float>()));
           });
}

bool EditorSession::RotateTo(Entity* entity, const engine::Vec3& localEuler) {
    return entity && Edit("Rotate", [&] { entity->GetTransform().SetLocalEulerAngles(localEuler); });
}

bool EditorSession::ScaleTo(Entity* entity, const engine::Vec3& localScale) {
    return entity && Edit("Scale", [&] { entity->GetTransform().SetLocalScale(localScale); });
}

bool EditorSession::RunButton(engine::Object& target, const engine::reflect::ButtonInfo& button) {
    return Edit(button.label, [&] { button.invoke(&target); });
}

// Works outside Change, so making an asset adds no step and undo does not remove its file. If
// "Foo.json" exists, "Foo 2.json" is tried next, and so on up to 999.
engine::Result<std::string> EditorSession::CreateAsset(const engine::reflect::ClassInfo& info,
                                                       const std::string& folder) {
    if (!info.create || info.isComponent || info.isStruct)
        return engine::MakeError("{} is not a data asset class", info.name);
    const std::string base = info.defaultAssetName.empty() ? info.name : info.defaultAssetName;
    content::AssetWriter writer(library_);
    for (int n = 1; n < 1000; ++n) {
        const std::string name = n == 1 ? base : fmt::format("{} {}", base, n);
        const std::string path = folder.empty() ? name + ".json" : folder + "/" + name + ".json";
        const engine::Result<std::filesystem::path> target = writer.TargetOf(path);
        if (!target)
            return target.failure();
        if (std::filesystem::exists(*target))
            continue;
        // The file is written first and then loaded by its path, so the library knows the asset
        // once this returns.
        if (const engine::Status written = writer.WriteDocument(path, json{{"type", info.name}}); !written)
            return written.failure();
        const engine::Result<content::DataAsset*> loaded = library_.LoadAsset(path);
        if (!loaded)
            return loaded.failure();
        return path;
    }
    return engine::MakeError("{}: no free name for a new {}", folder, base);
}

// The reference points into history_ when there is a step to undo, so it must not be kept across
// an edit.
const std::string& EditorSession::UndoLabel() const {
    static const std::string none;
    return cursor_ > 0 ? history_[cursor_ - 1].label : none;
}

bool EditorSession::Undo() {
    if (!CanUndo())
        return false;
    // cursor_ counts the steps that are done, so the one to undo lies just before it and the one
    // to redo lies at it.
    const Step& step = history_[cursor_ - 1];
    // A step of data assets alone (a recording) leaves the live scene, and a
    // pose on it, as it stands.
    if (step.sceneBefore != step.sceneAfter) {
        // Clearing the flag is enough to end the pose here: the rebuild below replaces the posed
        // scene, and running EndPose first would rebuild it twice.
        posing_ = false;
        if (!Rebuild(step.sceneBefore))
            return false;
    }
    PutAssets(step.assetsBefore);
    selection_ = step.selectionBefore;
    // Moved only after the rebuild succeeded, so a failed undo leaves the same step next in line.
    --cursor_;
    RefreshDirty();
    return true;
}

bool EditorSession::Redo() {
    if (!CanRedo())
        return false;
    const Step& step = history_[cursor_];
    if (step.sceneBefore != step.sceneAfter) {
        posing_ = false;
        if (!Rebuild(step.sceneAfter))
            return false;
    }
    PutAssets(step.assetsAfter);
    selection_ = step.selectionAfter;
    ++cursor_;
    RefreshDirty();
    return true;
}

void EditorSession::Play() {
    if (playing_ || !GetScene())
        return;
    EndPose();
    // Must be read before playing_ is set, because Dirty then answers with this stored value. The
    // pose is ended first so that playScene_ holds no simulated state.
    dirtyBeforePlay_ = Dirty();
    playScene_ = Describe();
    playAssets_ = AssetFields();
    playing_ = true;
}

// The selection made during play is kept as a path and may find nothing if play had added or
// removed entities.
void EditorSession::Stop() {
    if (!playing_)
        return;
    playing_ = false;
    const std::vector<int> selection = selection_;
    if (!Rebuild(playScene_))
        Log::Error("Editor: the scene could not be put back as it was before play");
    PutAssets(playAssets_);
    selection_ = selection;
    RefreshDirty();
}

// A failure does not stop the remaining writes. saved_ moves on only when the scene's file was
// written, so RefreshDirty still reports a scene that could not be saved as changed.
bool EditorSession::Save() {
    if (playing_) {
        Log::Warning("Editor: stop playing before saving; what play changed is not saved");
        return false;
    }
    engine::Scene* scene = GetScene();
    if (!scene)
        return false;
    content::AssetWriter writer(library_);
    bool ok = true;
    const json description = Authored();
    if (const engine::Status written = writer.WriteDocument(scenePath_, description); !written) {
        Log::Error("Editor: the scene could not be saved: {}", written.error());
        ok = false;
    } else {
        saved_ = description;
    }
    for (content::DataAsset* asset : writer.ChangedAssets()) {
        if (const engine::Status written = writer.Write(*asset); !written) {
            Log::Error("Editor: the asset {} could not be saved: {}", asset->Path(), written.error());
            ok = false;
        } else {
            Log::Info("Editor: saved {}", asset->Path());
        }
    }
    RefreshDirty();
    if (ok)
        Log::Info("Editor: saved {}", scenePath_);
    return ok;
}

}  // namespace editor
