/*
 * Turns content files into live objects and keeps track of where those objects came from. Scene
 * loads go through a cache of parsed documents into LoadSceneFromDocument, where an EntityBuilder
 * creates the entities and reads their fields, and its work is then either remembered or undone as
 * a whole. Asset loads can nest, since a field may name another asset: LoadAssetFile counts the
 * depth, holds unfinished assets in loading_ and moves them to assets_ when the outermost read
 * succeeds. Instantiate copies a template by the same build, remember or undo steps. The table
 * entities_ filled by both answers later questions about ids and templates.
 */
#include "engine/content/ContentLibrary.h"

#include <algorithm>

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
using reflect::JsonDocument;
using reflect::JsonMember;
using reflect::JsonValue;

constexpr const char* kBuildList = "build.json";
// Limits the nesting, not the number of assets: a file naming 1000 others side by side stays at
// depth two.
constexpr int kMaxAssetChain = 256;

}  // namespace

// What a loaded or copied entity keeps of its origin. The Ref shows whether the entity still
// exists, so an entry may outlive its entity until ForgetDestroyed runs.
struct ContentLibrary::EntityInfo {
    Ref<Entity> entity;
    std::string id;
    // Non-empty on the root of a template copy; a copy nested inside another has a root, and so a
    // path, of its own.
    std::string templatePath;
};

// self_ is a shared cell holding the pointer to this library. The scene loader keeps a weak
// reference to the cell rather than to the library, so it can find out that the library has gone.
ContentLibrary::ContentLibrary(std::filesystem::path root)
    : root_(std::move(root)), self_(std::make_shared<ContentLibrary*>(this)) {}

// The cell is emptied before the members are destroyed, so a loader that still reaches it sees
// null.
ContentLibrary::~ContentLibrary() {
    *self_ = nullptr;
}

ContentLibrary& ContentLibrary::Current() {
    return EngineContext::Require().Get<ContentLibrary>();
}

// Paths come back in file order, since the index has a meaning. One bad entry fails the whole
// list, and an extra key beside "scenes" is refused too.
Result<std::vector<std::string>> ContentLibrary::LoadBuildList() {
    const Result<json> document = ReadContentJson(root_, kBuildList);
    if (!document)
        return document.failure();
    // A document that is not an object has no keys to search, so end() is used and the type test
    // below rejects it.
    const auto list = document->is_object() ? document->find("scenes") : document->end();
    if (!document->is_object() || list == document->end() || !list->is_array() || document->size() != 1)
        return MakeError("{}: expected {{\"scenes\": [\"scenes/first.json\", ...]}}", kBuildList);
    std::vector<std::string> out;
    for (size_t i = 0; i < list->size(); ++i) {
        const json& item = (*list)[i];
        // An item that is not a string becomes an empty Error, so wrong types and refused paths
        // share one message; the third entry is reported as scenes[2].
        Result<std::string> normalized =
            item.is_string() ? NormalizeContentPath(item.get<std::string>()) : Error{};
        if (!normalized)
            return MakeError("{}: scenes[{}]: expected a scene path inside the content folder, got {}",
                             kBuildList, i, ShortJson(item));
        out.push_back(std::move(*normalized));
    }
    return out;
}

void ContentLibrary::Install(SceneManager& scenes) {
    std::weak_ptr<ContentLibrary*> self = self_;
    // The cell may have expired or hold null. Both give an error, because the scene manager may
    // keep this function longer than the library lives.
    scenes.SetLoader([self](const std::string& path, Scene& scene) -> Status {
        const auto library = self.lock();
        if (!library || !*library)
            return MakeError("{}: the content library that loads scenes is gone", path);
        return (*library)->LoadSceneInto(path, scene);
    });
    if (Result<std::vector<std::string>> list = LoadBuildList()) {
        scenes.SetBuildList(std::move(*list));
    } else {
        Log::Error("The build list couldn't be loaded: {}", list.error());
    }
}

// Reuses the parsed document while the file's stamp matches, otherwise reads and stores it. A
// failure while building keeps the cached document, since the parse itself succeeded.
Status ContentLibrary::LoadSceneInto(const std::string& path, Scene& scene) {
    const Result<std::string> normalizedPath = NormalizeContentPath(path);
    if (!normalizedPath)
        return normalizedPath.failure();
    const std::string& normalized = *normalizedPath;
    std::error_code ec;
    const std::filesystem::path full = root_ / normalized;
    // Time and size are taken before the read. If the file is saved in between, the newer text is
    // stored under the older stamp, which fails to match on the next load, so the file is parsed
    // again.
    const auto modified = std::filesystem::last_write_time(full, ec);
    // A failure of either query sets ec, which bypasses the cache for both lookup and storing; the
    // read below then reports its own error.
    const std::uintmax_t size = ec ? 0 : std::filesystem::file_size(full, ec);
    if (!ec) {
        auto it = parsedScenes_.find(normalized);
        if (it != parsedScenes_.end() && it->second.modified == modified && it->second.size == size) {
            // This separate shared owner keeps the document alive through the build, even if the
            // cache entry is replaced meanwhile.
            const std::shared_ptr<const JsonDocument> document = it->second.document;
            return LoadSceneFromDocument(document->Root(), normalized, scene);
        }
    }
    Result<JsonDocument> read = ReadContentDocument(root_, normalized);
    if (!read) {
        parsedScenes_.erase(normalized);
        return read.failure();
    }
    auto document = std::make_shared<const JsonDocument>(std::move(*read));
    if (!ec)
        parsedScenes_[normalized] = ParsedScene{modified, size, document};
    return LoadSceneFromDocument(document->Root(), normalized, scene);
}

// The temporary document has to live through the build, because the builder keeps pointers to its
// values until the fields are read.
Status ContentLibrary::LoadSceneFromJson(const json& document, const std::string& label, Scene& scene) {
    const JsonDocument read = JsonDocument::FromJson(document);
    return LoadSceneFromDocument(read.Root(), label, scene);
}

Status ContentLibrary::LoadSceneFromDocument(const JsonValue& document, const std::string& label,
                                             Scene& scene) {
    // Declared before the builder, which holds a reference to it for as long as it exists.
    std::string error;
    ForgetDestroyed();
    // Within a scene manager's load this nests in its batch; called on its
    // own it still keeps every hook until the scene is whole.
    Runtime::ActivationBatch batch(Runtime::Current());
    EntityBuilder builder(*this, error);
    bool ok = false;
    try {
        // The order matters: fields are read after the whole scene is created, and not at all when
        // creation stopped partway.
        ok = builder.CreateScene(label, document, scene) && builder.ReadFields();
    } catch (const std::exception& e) {
        error = fmt::format("{}: {}", label, e.what());
        ok = false;
    }
    if (!ok) {
        if (error.empty())
            error = label + ": the scene could not be built";
        // The batch is discarded while the entities still exist and they are destroyed afterwards,
        // so its end has no hooks of a failed scene left to run.
        batch.Discard();
        builder.DestroyCreated();
        return Error{std::move(error)};
    }
    // Recorded before the batch closes at the return, so hooks that run then can already use
    // ContentId and TemplatePathOf.
    Remember(builder);
    return {};
}

// Catches what is thrown outside the guarded read in LoadAssetFile, for example while finished
// assets are being stored.
Result<DataAsset*> ContentLibrary::LoadAsset(const std::string& path) {
    try {
        return LoadAssetFile(path);
    } catch (const std::exception& e) {
        return MakeError("{}: {}", path, e.what());
    }
}

std::vector<DataAsset*> ContentLibrary::LoadedAssets() const {
    std::vector<DataAsset*> out;
    out.reserve(assets_.size());
    for (const auto& [path, asset] : assets_)
        out.push_back(asset.get());
    // The map has no useful order; sorting by path gives callers the same sequence for the same
    // set of assets.
    std::sort(out.begin(), out.end(),
              [](const DataAsset* a, const DataAsset* b) { return a->Path() < b->Path(); });
    return out;
}

// Looks in the cache, then among the assets still being read, and then on disk. Assets named by
// fields come back through here, so loadDepth_ identifies the outermost call, which settles
// loading_ for the whole group.
Result<DataAsset*> ContentLibrary::LoadAssetFile(const std::string& path) {
    const Result<std::string> normalizedPath = NormalizeContentPath(path);
    if (!normalizedPath)
        return normalizedPath.failure();
    const std::string& normalized = *normalizedPath;
    if (const auto it = assets_.find(normalized); it != assets_.end())
        return it->second.get();
    // An asset whose fields lead back to itself gets the one being read.
    for (const auto& pending : loading_) {
        // With a.json naming b.json and b.json naming a.json, b receives a pointer to a while a's
        // fields are still being filled. The pointer stays good on success because the commit
        // moves the owner, not the object.
        if (pending->Path() == normalized)
            return pending.get();
    }

    // Each asset an asset's fields name is read inside the read of the one
    // naming it: a long chain of files would otherwise exhaust the stack.
    if (loadDepth_ >= kMaxAssetChain)
        return MakeError("{}: expected data assets that lead at most {} files deep to other assets",
                         normalized, kMaxAssetChain);
    Result<DataAsset*> result = Error{};
    // The outermost read enters at 0 and the 256th file of a chain at 255; the next one finds 256
    // and is refused above. Cached and pending assets have returned earlier and don't count.
    ++loadDepth_;
    // Exceptions become errors here so that the decrement below is reached. A depth left too high
    // would keep later loads from committing.
    try {
        result = ReadAssetFile(normalized);
    } catch (const std::exception& e) {
        result = MakeError("{}: {}", normalized, e.what());
    }
    --loadDepth_;
    if (loadDepth_ == 0) {
        // An inner asset that read well is still dropped when the outermost one fails, since it
        // may point back at it.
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

// An asset file is a template ({"entity": {...}}) or a data asset
// ({"type": name, "fields": {...}}); the reader keeps the first fault.
Result<DataAsset*> ContentLibrary::ReadAssetFile(const std::string& normalized) {
    Result<JsonDocument> document = ReadContentDocument(root_, normalized);
    if (!document)
        return document.failure();
    std::string error;
    // A data asset holds no entities, so its scope carries no ids and says so through hasEntities.
    IdScope scope;
    scope.file = normalized;
    const JsonValue& root = document->Root();
    scope.root = &root;
    scope.hasEntities = false;
    FieldReader reader(*this, error);
    reader.SetScope(&scope, &root);
    DataAsset* result = nullptr;
    // The key "entity" decides the kind: a file with both "entity" and "type" counts as a template
    // and is then refused for the extra key.
    if (!root.is_object())
        reader.Fail("a data asset {\"type\": name, \"fields\": {...}} or a template {\"entity\": {...}}");
    else if (root.contains("entity"))
        result = ReadTemplateAsset(normalized, std::move(*document), reader);
    else
        result = ReadDataAsset(normalized, root, scope, reader);
    if (!result)
        return Error{std::move(error)};
    return result;
}

// Checks the outer shape of the file. The keys inside the entity are checked by EntityBuilder when
// a copy is made.
DataAsset* ContentLibrary::ReadTemplateAsset(const std::string& normalized, JsonDocument document,
                                             FieldReader& reader) {
    // The document moves into the template; its values stay where they are.
    const JsonValue& root = document.Root();
    for (const JsonMember& m : root.members()) {
        if (reader.HasError())
            break;
        if (m.key != "entity") {
            reflect::PathScope key(reader, std::string(m.key));
            reader.FailKey("only \"entity\" in a template file");
        }
    }
    if (!reader.HasError() && !root["entity"].is_object()) {
        reflect::PathScope key(reader, "entity");
        reader.Fail("an entity object");
    }
    if (reader.HasError())
        return nullptr;
    auto tmpl = std::make_unique<EntityTemplate>(std::move(document));
    static_cast<DataAsset&>(*tmpl).path_ = normalized;
    tmpl->SetName(std::filesystem::path(normalized).stem().string());
    DataAsset* result = tmpl.get();
    loading_.push_back(std::move(tmpl));
    return result;
}

// Settles the class before an object is created. Null means that the fault has already been given
// to the reader.
const reflect::ClassInfo* ContentLibrary::FindDataAssetClass(const JsonValue& document, FieldReader& reader) {
    for (const JsonMember& m : document.members()) {
        if (reader.HasError())
            break;
        if (m.key != "type" && m.key != "fields") {
            reflect::PathScope key(reader, std::string(m.key));
            reader.FailKey("a key of a data asset (type, fields)");
        }
    }
    if (reader.HasError())
        return nullptr;
    reflect::PathScope key(reader, "type");
    const JsonValue* type = document.find("type");
    if (!type || !type->is_string()) {
        reader.Fail("a data asset type name");
        return nullptr;
    }
    // Asked before Find, so an ambiguous name gets its own message instead of the general one.
    if (const auto ambiguous = reflect::TypeRegistry::Instance().Ambiguity(type->get<std::string>())) {
        reader.Fail(*ambiguous);
        return nullptr;
    }
    const reflect::ClassInfo* info = reflect::TypeRegistry::Instance().Find(type->get<std::string>());
    // A template has its own file form, so naming EntityTemplate under "type" is refused.
    const bool isTemplate = info && info->type == typeid(EntityTemplate);
    if (!info || info->isComponent || info->isStruct || isTemplate) {
        reader.Fail("a registered data asset type");
        return nullptr;
    }
    if (!info->create) {
        reader.Fail("a data asset type that can be created (this one is abstract)");
        return nullptr;
    }
    return info;
}

DataAsset* ContentLibrary::ReadDataAsset(const std::string& normalized, const JsonValue& document,
                                         const IdScope& scope, FieldReader& reader) {
    const reflect::ClassInfo* info = FindDataAssetClass(document, reader);
    if (!info)
        return nullptr;
    // Owned as a plain Object until the cast shows that it is a data asset; the early returns
    // destroy it.
    std::unique_ptr<Object> object;
    {
        reflect::PathScope key(reader, "type");
        try {
            object = info->create();
        } catch (const std::exception& e) {
            reader.Fail(fmt::format("a data asset that can be built ({} threw: {})", info->name, e.what()));
            return nullptr;
        }
    }
    auto* asset = dynamic_cast<DataAsset*>(object.get());
    if (!asset) {
        reflect::PathScope key(reader, "type");
        reader.Fail("a registered data asset type");
        return nullptr;
    }
    // Ownership passes to loading_ before the fields are read, because that entry is what a
    // reference leading back to this file finds.
    object.release();
    asset->path_ = normalized;
    asset->SetName(std::filesystem::path(normalized).stem().string());
    loading_.emplace_back(asset);
    const JsonValue* fields = document.find("fields");
    if (!fields)
        return asset;
    reader.SetScope(&scope, fields);
    // On failure the half-read asset stays in loading_ until the outermost load clears it.
    return reader.ReadFields(*asset, *info, *fields) ? asset : nullptr;
}

Result<EntityTemplate*> ContentLibrary::LoadTemplate(const std::string& path) {
    const Result<DataAsset*> asset = LoadAsset(path);
    if (!asset)
        return asset.failure();
    if (auto* tmpl = dynamic_cast<EntityTemplate*>(*asset))
        return tmpl;
    return MakeError("{}: expected a template file {{\"entity\": {{...}}}}, found a {} data asset",
                     (*asset)->Path(), TypeNameOf(**asset));
}

void ContentLibrary::LogLoadFailure(const std::string& path, const std::string& error) {
    Log::Error("Data asset '{}' couldn't be loaded: {}", path, error);
}

void ContentLibrary::LogTypeMismatch(const std::string& path, const DataAsset& asset,
                                     const std::string& wanted) {
    Log::Error("Data asset '{}' is a {}, not a {}", path, TypeNameOf(asset), wanted);
}

// Takes the same two passes as a scene load, but into an existing scene: that of the parent, or
// the one for new entities.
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
        // The enclosing block ends the batch before the return, so unless an outer batch is open
        // the copy's hooks have run when the caller receives the root.
        Runtime::ActivationBatch batch(runtime);
        EntityBuilder builder(*this, error);
        bool ok = false;
        try {
            // Without a scene nothing is created and error stays empty, which selects the fallback
            // text in the log below.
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
    const Result<EntityTemplate*> tmpl = LoadTemplate(templatePath);
    if (!tmpl) {
        Log::Error("Template '{}' couldn't be loaded: {}", templatePath, tmpl.error());
        return nullptr;
    }
    return Instantiate(*tmpl, parent);
}

Status ContentLibrary::ApplyFields(Object& object, const json& value, const std::string& where) {
    const reflect::ClassInfo* info = reflect::TypeRegistry::Instance().ClassOf(object);
    if (!info)
        return MakeError("{}: expected an object of a registered class, got a {}", where, TypeNameOf(object));
    const JsonDocument document = JsonDocument::FromJson(value);
    const JsonValue& fields = document.Root();
    IdScope scope;
    scope.file = where;
    scope.root = &fields;
    // An object that is not a component, or is not attached to an entity, gets no ids to resolve
    // against.
    if (auto* component = dynamic_cast<Component*>(&object); component && component->GetEntity()) {
        const Scene* scene = component->GetEntity()->GetScene();
        for (const auto& [instanceId, entry] : entities_) {
            Entity* e = entry->entity.Get();
            // Ids are unique within a file, not across scenes, so an entity of another scene that
            // is also called "hero" has to be left out.
            if (e && !entry->id.empty() && e->GetScene() == scene)
                scope.ids.emplace(entry->id, e);
        }
    }
    std::string error;
    FieldReader reader(*this, error);
    reader.SetScope(&scope, &fields);
    try {
        if (reader.ReadFields(object, *info, fields))
            return {};
    } catch (const std::exception& e) {
        error = fmt::format("{}: {}", where, e.what());
    }
    return Error{std::move(error)};
}

// A null json stands for failure, so a caller has to test for it before replacing a saved file.
json ContentLibrary::SaveScene(const Scene& scene) {
    try {
        SceneWriter writer(*this);
        return writer.Write(scene);
    } catch (const std::exception& e) {
        Log::Error("Scene '{}' couldn't be saved: {}", scene.Path(), e.what());
        return json();
    }
}

// The instance id finds the entry and the Ref confirms that it means this very entity; a mismatch
// counts as unknown.
std::string ContentLibrary::ContentId(const Entity& entity) const {
    const auto it = entities_.find(entity.InstanceId());
    return it != entities_.end() && it->second->entity.Get() == &entity ? it->second->id : std::string();
}

std::string ContentLibrary::TemplatePathOf(const Entity& entity) const {
    const auto it = entities_.find(entity.InstanceId());
    return it != entities_.end() && it->second->entity.Get() == &entity ? it->second->templatePath
                                                                        : std::string();
}

// One entity can appear in two records. If the entity in a.json is itself a placement of b.json,
// the copy's root is recorded with b first and a second, so a, the template placed from outside,
// is what remains.
void ContentLibrary::Remember(const EntityBuilder& builder) {
    // Copies made during play come and go; drop the gone ones whenever the
    // table has doubled, so it stays in proportion to what is alive.
    if (entities_.size() >= 2 * entitiesAfterCleanup_ + 64)
        ForgetDestroyed();
    for (const EntityBuilder::Record& record : builder.Records()) {
        auto& slot = entities_[record.entity->InstanceId()];
        if (!slot || slot->entity.Get() != record.entity)
            slot = std::make_unique<EntityInfo>(EntityInfo{Ref<Entity>(record.entity), {}, {}});
        // Empty values are skipped, so a later record adds to what an earlier one stored instead
        // of wiping it.
        if (!record.id.empty())
            slot->id = record.id;
        if (!record.templatePath.empty())
            slot->templatePath = record.templatePath;
    }
}

void ContentLibrary::ForgetDestroyed() {
    std::erase_if(entities_, [](const auto& entry) { return !entry.second->entity; });
    // With 100 entries left, Remember cleans up again once the table holds 264; with none left, at
    // 64.
    entitiesAfterCleanup_ = entities_.size();
}

}  // namespace engine::content
