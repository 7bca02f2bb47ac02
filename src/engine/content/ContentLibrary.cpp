#include "engine/content/ContentLibrary.h"

#include <fmt/format.h>

#include "engine/content/ContentFile.h"
#include "engine/content/EntityBuilder.h"
#include "engine/content/FieldReader.h"
#include "engine/content/SceneWriter.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine::content {
namespace {

using nlohmann::json;

constexpr const char* kBuildList = "build.json";

}  // namespace

struct ContentLibrary::EntityInfo {
    Ref<Entity> entity;
    std::string id;
    std::string templatePath;
};

ContentLibrary::ContentLibrary(std::filesystem::path root)
    : root_(std::move(root)), self_(std::make_shared<ContentLibrary*>(this)) {}

ContentLibrary::~ContentLibrary() {
    *self_ = nullptr;
}

ContentLibrary& ContentLibrary::Current() {
    return EngineContext::Require().Get<ContentLibrary>();
}

bool ContentLibrary::LoadBuildList(std::vector<std::string>& scenes, std::string& error) {
    json document;
    if (!ReadContentJson(root_, kBuildList, document, error))
        return false;
    const auto list = document.is_object() ? document.find("scenes") : document.end();
    if (!document.is_object() || list == document.end() || !list->is_array() || document.size() != 1) {
        error = fmt::format("{}: expected {{\"scenes\": [\"scenes/first.json\", ...]}}", kBuildList);
        return false;
    }
    std::vector<std::string> out;
    for (size_t i = 0; i < list->size(); ++i) {
        const json& item = (*list)[i];
        std::string normalized;
        std::string pathError;
        if (!item.is_string() || !NormalizeContentPath(item.get<std::string>(), normalized, pathError)) {
            error = fmt::format("{}: scenes[{}]: expected a scene path inside the content folder, got {}",
                                kBuildList, i, ShortJson(item));
            return false;
        }
        out.push_back(std::move(normalized));
    }
    scenes = std::move(out);
    return true;
}

void ContentLibrary::Install(SceneManager& scenes) {
    std::weak_ptr<ContentLibrary*> self = self_;
    scenes.SetLoader([self](const std::string& path, Scene& scene, std::string& error) {
        const auto library = self.lock();
        if (!library || !*library) {
            error = fmt::format("{}: the content library that loads scenes is gone", path);
            return false;
        }
        return (*library)->LoadSceneInto(path, scene, error);
    });
    std::vector<std::string> list;
    std::string error;
    if (LoadBuildList(list, error)) {
        scenes.SetBuildList(std::move(list));
    } else {
        Log::Error("The build list couldn't be loaded: {}", error);
    }
}

bool ContentLibrary::LoadSceneInto(const std::string& path, Scene& scene, std::string& error) {
    error.clear();
    std::string normalized;
    if (!NormalizeContentPath(path, normalized, error))
        return false;
    std::error_code ec;
    const std::filesystem::path full = root_ / normalized;
    const auto modified = std::filesystem::last_write_time(full, ec);
    const std::uintmax_t size = ec ? 0 : std::filesystem::file_size(full, ec);
    if (!ec) {
        auto it = parsedScenes_.find(normalized);
        if (it != parsedScenes_.end() && it->second.modified == modified && it->second.size == size) {
            const std::shared_ptr<const json> document = it->second.document;
            return LoadSceneFromJson(*document, normalized, scene, error);
        }
    }
    auto document = std::make_shared<json>();
    if (!ReadContentJson(root_, normalized, *document, error)) {
        parsedScenes_.erase(normalized);
        return false;
    }
    if (!ec)
        parsedScenes_[normalized] = ParsedScene{modified, size, document};
    return LoadSceneFromJson(*document, normalized, scene, error);
}

bool ContentLibrary::LoadSceneFromJson(const json& document, const std::string& label, Scene& scene,
                                       std::string& error) {
    error.clear();
    ForgetDestroyed();
    // Within a scene manager's load this nests in its batch; called on its
    // own it still keeps every hook until the scene is whole.
    Runtime::ActivationBatch batch(Runtime::Current());
    EntityBuilder builder(*this, error);
    bool ok = false;
    try {
        ok = builder.CreateScene(label, document, scene) && builder.ReadFields();
    } catch (const std::exception& e) {
        error = fmt::format("{}: {}", label, e.what());
        ok = false;
    }
    if (!ok) {
        if (error.empty())
            error = label + ": the scene could not be built";
        batch.Discard();
        builder.DestroyCreated();
        return false;
    }
    Remember(builder);
    return true;
}

DataAsset* ContentLibrary::LoadAsset(const std::string& path, std::string* error) {
    std::string local;
    std::string& message = error ? *error : local;
    message.clear();
    DataAsset* asset = nullptr;
    try {
        asset = LoadAssetFile(path, message);
    } catch (const std::exception& e) {
        message = fmt::format("{}: {}", path, e.what());
        asset = nullptr;
    }
    if (!asset && !error)
        Log::Error("Data asset '{}' couldn't be loaded: {}", path, message);
    return asset;
}

DataAsset* ContentLibrary::LoadAssetFile(const std::string& path, std::string& error) {
    std::string normalized;
    if (!NormalizeContentPath(path, normalized, error))
        return nullptr;
    if (const auto it = assets_.find(normalized); it != assets_.end())
        return it->second.get();
    // An asset whose fields lead back to itself gets the one being read.
    for (const auto& pending : loading_) {
        if (pending->Path() == normalized)
            return pending.get();
    }

    DataAsset* result = nullptr;
    ++loadDepth_;
    try {
        result = ReadAssetFile(normalized, error);
    } catch (const std::exception& e) {
        error = fmt::format("{}: {}", normalized, e.what());
        result = nullptr;
    }
    --loadDepth_;
    if (loadDepth_ == 0) {
        if (result) {
            for (auto& pending : loading_) {
                const std::string key = pending->Path();
                assets_.emplace(key, std::move(pending));
            }
        }
        loading_.clear();
    }
    return result;
}

DataAsset* ContentLibrary::ReadAssetFile(const std::string& normalized, std::string& error) {
    DataAsset* result = nullptr;
    json document;
    if (ReadContentJson(root_, normalized, document, error)) {
        IdScope scope;
        scope.file = normalized;
        scope.root = &document;
        scope.hasEntities = false;
        FieldReader reader(*this, error);
        reader.SetScope(&scope, &document);
        if (!document.is_object()) {
            reader.Fail("a data asset {\"type\": name, \"fields\": {...}} or a template {\"entity\": {...}}");
        } else if (document.contains("entity")) {
            for (auto it = document.begin(); it != document.end() && !reader.HasError(); ++it) {
                if (it.key() != "entity") {
                    reflect::PathScope key(reader, it.key());
                    reader.FailKey("only \"entity\" in a template file");
                }
            }
            if (!reader.HasError() && !document.at("entity").is_object()) {
                reflect::PathScope key(reader, "entity");
                reader.Fail("an entity object");
            }
            if (!reader.HasError()) {
                auto tmpl = std::make_unique<EntityTemplate>(std::move(document));
                static_cast<DataAsset&>(*tmpl).path_ = normalized;
                tmpl->SetName(std::filesystem::path(normalized).stem().string());
                result = tmpl.get();
                loading_.push_back(std::move(tmpl));
            }
        } else {
            for (auto it = document.begin(); it != document.end() && !reader.HasError(); ++it) {
                if (it.key() != "type" && it.key() != "fields") {
                    reflect::PathScope key(reader, it.key());
                    reader.FailKey("a key of a data asset (type, fields)");
                }
            }
            const reflect::ClassInfo* info = nullptr;
            if (!reader.HasError()) {
                reflect::PathScope key(reader, "type");
                const auto type = document.find("type");
                if (type == document.end() || !type->is_string()) {
                    reader.Fail("a data asset type name");
                } else {
                    info = reflect::TypeRegistry::Instance().Find(type->get<std::string>());
                    const bool isTemplate = info && info->type == typeid(EntityTemplate);
                    const auto ambiguous =
                        reflect::TypeRegistry::Instance().Ambiguity(type->get<std::string>());
                    if (ambiguous)
                        reader.Fail(*ambiguous);
                    else if (!info || info->isComponent || info->isStruct || isTemplate)
                        reader.Fail("a registered data asset type");
                    else if (!info->create)
                        reader.Fail("a data asset type that can be created (this one is abstract)");
                }
            }
            std::unique_ptr<Object> object;
            if (!reader.HasError()) {
                reflect::PathScope key(reader, "type");
                try {
                    object = info->create();
                } catch (const std::exception& e) {
                    reader.Fail(
                        fmt::format("a data asset that can be built ({} threw: {})", info->name, e.what()));
                }
            }
            if (!reader.HasError()) {
                auto* asset = dynamic_cast<DataAsset*>(object.get());
                if (!asset) {
                    reflect::PathScope key(reader, "type");
                    reader.Fail("a registered data asset type");
                } else {
                    object.release();
                    asset->path_ = normalized;
                    asset->SetName(std::filesystem::path(normalized).stem().string());
                    loading_.emplace_back(asset);
                    const auto fields = document.find("fields");
                    if (fields != document.end()) {
                        reader.SetScope(&scope, &*fields);
                        if (reader.ReadFields(*asset, *info, *fields))
                            result = asset;
                    } else {
                        result = asset;
                    }
                }
            }
        }
    }
    return result;
}

EntityTemplate* ContentLibrary::LoadTemplate(const std::string& path, std::string* error) {
    std::string local;
    std::string& message = error ? *error : local;
    DataAsset* asset = LoadAsset(path, &message);
    auto* tmpl = dynamic_cast<EntityTemplate*>(asset);
    if (asset && !tmpl)
        message = fmt::format("{}: expected a template file {{\"entity\": {{...}}}}, found a {} data asset",
                              asset->Path(), TypeNameOf(*asset));
    if (!tmpl && !error)
        Log::Error("Template '{}' couldn't be loaded: {}", path, message);
    return tmpl;
}

void ContentLibrary::LogTypeMismatch(const std::string& path, const DataAsset& asset,
                                     const std::string& wanted) {
    Log::Error("Data asset '{}' is a {}, not a {}", path, TypeNameOf(asset), wanted);
}

Entity* ContentLibrary::Instantiate(EntityTemplate* tmpl, Transform* parent) {
    if (!tmpl || !tmpl->IsAlive()) {
        Log::Error("A template copy was asked for without a template");
        return nullptr;
    }
    Runtime& runtime = Runtime::Current();
    Scene* scene = parent ? parent->GetEntity()->GetScene() : &runtime.Scenes().SceneForNewEntities();
    std::string error;
    Entity* root = nullptr;
    {
        Runtime::ActivationBatch batch(runtime);
        EntityBuilder builder(*this, error);
        bool ok = false;
        try {
            root = scene ? builder.CreateCopy(*tmpl, *scene, parent) : nullptr;
            ok = root && builder.ReadFields();
        } catch (const std::exception& e) {
            error = fmt::format("{}: {}", tmpl->Path(), e.what());
            ok = false;
        }
        if (ok) {
            Remember(builder);
        } else {
            batch.Discard();
            builder.DestroyCreated();
            root = nullptr;
        }
    }
    if (!root)
        Log::Error("Template '{}' couldn't be instantiated: {}", tmpl->Path(),
                   error.empty() ? "no scene to put the copy in" : error);
    return root;
}

Entity* ContentLibrary::Instantiate(const std::string& templatePath, Transform* parent) {
    EntityTemplate* tmpl = LoadTemplate(templatePath);
    return tmpl ? Instantiate(tmpl, parent) : nullptr;
}

bool ContentLibrary::ApplyFields(Object& object, const json& fields, const std::string& where,
                                 std::string& error) {
    error.clear();
    const reflect::ClassInfo* info = reflect::TypeRegistry::Instance().ClassOf(object);
    if (!info) {
        error =
            fmt::format("{}: expected an object of a registered class, got a {}", where, TypeNameOf(object));
        return false;
    }
    IdScope scope;
    scope.file = where;
    scope.root = &fields;
    if (auto* component = dynamic_cast<Component*>(&object); component && component->GetEntity()) {
        const Scene* scene = component->GetEntity()->GetScene();
        for (const auto& [instanceId, entry] : entities_) {
            Entity* e = entry->entity.Get();
            if (e && !entry->id.empty() && e->GetScene() == scene)
                scope.ids.emplace(entry->id, e);
        }
    }
    FieldReader reader(*this, error);
    reader.SetScope(&scope, &fields);
    try {
        return reader.ReadFields(object, *info, fields);
    } catch (const std::exception& e) {
        error = fmt::format("{}: {}", where, e.what());
        return false;
    }
}

json ContentLibrary::SaveScene(const Scene& scene) {
    try {
        SceneWriter writer(*this);
        return writer.Write(scene);
    } catch (const std::exception& e) {
        Log::Error("Scene '{}' couldn't be saved: {}", scene.Path(), e.what());
        return json();
    }
}

std::string ContentLibrary::ContentId(const Entity& entity) const {
    const auto it = entities_.find(entity.InstanceId());
    return it != entities_.end() && it->second->entity.Get() == &entity ? it->second->id : std::string();
}

std::string ContentLibrary::TemplatePathOf(const Entity& entity) const {
    const auto it = entities_.find(entity.InstanceId());
    return it != entities_.end() && it->second->entity.Get() == &entity ? it->second->templatePath
                                                                        : std::string();
}

void ContentLibrary::Remember(const EntityBuilder& builder) {
    // Copies made during play come and go; drop the gone ones whenever the
    // table has doubled, so it stays in proportion to what is alive.
    if (entities_.size() >= 2 * entitiesAfterCleanup_ + 64)
        ForgetDestroyed();
    for (const EntityBuilder::Record& record : builder.Records()) {
        auto& slot = entities_[record.entity->InstanceId()];
        if (!slot || slot->entity.Get() != record.entity)
            slot = std::make_unique<EntityInfo>(EntityInfo{Ref<Entity>(record.entity), {}, {}});
        if (!record.id.empty())
            slot->id = record.id;
        if (!record.templatePath.empty())
            slot->templatePath = record.templatePath;
    }
}

void ContentLibrary::ForgetDestroyed() {
    std::erase_if(entities_, [](const auto& entry) { return !entry.second->entity; });
    entitiesAfterCleanup_ = entities_.size();
}

}  // namespace engine::content
