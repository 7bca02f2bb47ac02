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

EditorSession::EditorSession(content::ContentLibrary& library, engine::SceneManager& scenes)
    : library_(library), scenes_(scenes) {}

bool EditorSession::Open(const std::string& path) {
    if (playing_)
        Stop();
    if (!scenes_.LoadNow(path))
        return false;
    Adopt(path);
    return true;
}

void EditorSession::Adopt(const std::string& path) {
    scenePath_ = path;
    history_.clear();
    cursor_ = 0;
    selection_.clear();
    saved_ = Describe();
    RefreshAssetsDirty();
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

json EditorSession::Describe() const {
    engine::Scene* scene = GetScene();
    return scene ? library_.SaveScene(*scene) : json();
}

std::map<std::string, json> EditorSession::AssetFields() const {
    std::map<std::string, json> out;
    content::AssetWriter writer(library_);
    for (content::DataAsset* asset : library_.LoadedAssets()) {
        if (!dynamic_cast<content::EntityTemplate*>(asset))
            out.emplace(asset->Path(), writer.Snapshot(*asset));
    }
    return out;
}

bool EditorSession::Rebuild(const json& description) {
    return scenes_.LoadNowWith(scenePath_,
                               [this, &description](const std::string& path, engine::Scene& scene) {
                                   return library_.LoadSceneFromJson(description, path, scene);
                               });
}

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

void EditorSession::RefreshAssetsDirty() {
    content::AssetWriter writer(library_);
    assetsDirty_ = !writer.ChangedAssets().empty();
}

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
            path.push_back(static_cast<int>(std::find(roots.begin(), roots.end(), e) - roots.begin()));
            e = nullptr;
        }
    }
    std::reverse(path.begin(), path.end());
    return path;
}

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

bool EditorSession::Edit(const std::string& label, const std::function<void()>& change) {
    if (!GetScene())
        return false;
    Step step;
    step.label = label;
    step.sceneBefore = Describe();
    step.assetsBefore = AssetFields();
    step.selectionBefore = selection_;
    try {
        change();
        // Destruction asked for by the change happens now, so the
        // description after it no longer holds what went.
        engine::Runtime::Current().FlushDestroyed();
    } catch (const std::exception& e) {
        Log::Error("Editor: {} failed: {}; the scene and the assets are as they were", label, e.what());
        Rebuild(step.sceneBefore);
        PutAssets(step.assetsBefore);
        selection_ = step.selectionBefore;
        return false;
    }
    step.sceneAfter = Describe();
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
    if (step.sceneAfter == step.sceneBefore && step.assetsBefore.empty() && step.assetsAfter.empty())
        return true;
    if (!playing_) {
        history_.resize(cursor_);
        history_.push_back(std::move(step));
        cursor_ = history_.size();
    }
    RefreshAssetsDirty();
    return true;
}

bool EditorSession::SetField(engine::Object& target, const std::string& field, const json& value) {
    return Edit(fmt::format("Set {}", field), [&] {
        const engine::Status applied = library_.ApplyFields(target, json{{field, value}}, "inspector");
        if (!applied)
            throw std::runtime_error(applied.error());
    });
}

Entity* EditorSession::CreateEntity(const std::string& name, engine::Transform* parent) {
    Entity* made = nullptr;
    Edit(fmt::format("Create {}", name), [&] {
        made = Entity::Create(name, GetScene());
        if (parent)
            made->GetTransform().SetParent(parent, false);
        Select(made);
    });
    return Selected() == made ? made : nullptr;
}

Entity* EditorSession::Instantiate(const std::string& templatePath, engine::Transform* parent) {
    Entity* made = nullptr;
    Edit(fmt::format("Instantiate {}", templatePath), [&] {
        made = library_.Instantiate(templatePath, parent);
        if (!made)
            throw std::runtime_error(fmt::format("the template {} could not be instantiated", templatePath));
        Select(made);
    });
    return made && Selected() == made ? made : nullptr;
}

bool EditorSession::Delete(Entity* entity) {
    if (!entity)
        return false;
    return Edit(fmt::format("Delete {}", entity->Name()), [&] {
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
    return entity && Edit("Move in hierarchy", [&] {
               const bool selected = Selected() == entity;
               entity->GetTransform().SetParent(parent, true);
               entity->GetTransform().SetSiblingIndex(index);
               if (selected)
                   Select(entity);
           });
}

bool EditorSession::AddComponent(Entity* entity, const engine::reflect::ClassInfo& info) {
    return entity && Edit(fmt::format("Add {}", info.name), [&] {
               if (!info.create || !info.isComponent)
                   throw std::runtime_error(fmt::format("{} is not a component that can be made", info.name));
               std::unique_ptr<engine::Object> made = info.create();
               auto* component = dynamic_cast<engine::Component*>(made.get());
               if (!component)
                   throw std::runtime_error(fmt::format("{} did not make a component", info.name));
               made.release();
               entity->AttachComponent(std::unique_ptr<engine::Component>(component));
           });
}

bool EditorSession::RemoveComponent(engine::Component* component) {
    return component && Edit("Remove component", [&] { engine::Object::Destroy(component); });
}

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
        if (const engine::Status written = writer.WriteDocument(path, json{{"type", info.name}}); !written)
            return written.failure();
        const engine::Result<content::DataAsset*> loaded = library_.LoadAsset(path);
        if (!loaded)
            return loaded.failure();
        return path;
    }
    return engine::MakeError("{}: no free name for a new {}", folder, base);
}

const std::string& EditorSession::UndoLabel() const {
    static const std::string none;
    return cursor_ > 0 ? history_[cursor_ - 1].label : none;
}

bool EditorSession::Undo() {
    if (!CanUndo())
        return false;
    const Step& step = history_[cursor_ - 1];
    if (!Rebuild(step.sceneBefore))
        return false;
    PutAssets(step.assetsBefore);
    selection_ = step.selectionBefore;
    --cursor_;
    RefreshAssetsDirty();
    return true;
}

bool EditorSession::Redo() {
    if (!CanRedo())
        return false;
    const Step& step = history_[cursor_];
    if (!Rebuild(step.sceneAfter))
        return false;
    PutAssets(step.assetsAfter);
    selection_ = step.selectionAfter;
    ++cursor_;
    RefreshAssetsDirty();
    return true;
}

void EditorSession::Play() {
    if (playing_ || !GetScene())
        return;
    dirtyBeforePlay_ = Dirty();
    playScene_ = Describe();
    playAssets_ = AssetFields();
    playing_ = true;
}

void EditorSession::Stop() {
    if (!playing_)
        return;
    playing_ = false;
    const std::vector<int> selection = selection_;
    if (!Rebuild(playScene_))
        Log::Error("Editor: the scene could not be put back as it was before play");
    PutAssets(playAssets_);
    selection_ = selection;
    RefreshAssetsDirty();
}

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
    const json description = Describe();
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
        }
    }
    RefreshAssetsDirty();
    if (ok)
        Log::Info("Editor: saved {}", scenePath_);
    return ok;
}

}  // namespace editor
