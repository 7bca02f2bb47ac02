/*
 * Turns a live scene into one JSON document in a fixed order of passes. Write first plans which
 * template copies can stand as placements, then reserves the ids entities already have, then
 * writes the nodes, and last adds ids to those nodes through recorded JSON pointers. Planning
 * compares snapshots whose references are relative to a copy's root, while the output uses
 * references that hand out ids as they are met. The passes share the writer's maps, so each relies
 * on the ones before it: an id chosen before the reservations could collide with one the file
 * already uses.
 */
#include "engine/content/SceneWriter.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/content/ContentLibrary.h"
#include "engine/content/EntityBuilder.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace engine::content {
namespace {

using nlohmann::json;

// Null means the class is not registered, and callers must handle it. Names other than "Transform"
// point into the registry's ClassInfo, so the result is not the caller's to free.
const char* ComponentName(const Component& component) {
    if (dynamic_cast<const Transform*>(&component))
        return "Transform";
    const reflect::ClassInfo* info = reflect::TypeRegistry::Instance().ClassOf(component);
    return info ? info->name.c_str() : nullptr;
}

json Floats3(const Vec3& v) {
    return json::array({v.x, v.y, v.z});
}

// Rounds each angle to four decimals to keep conversion noise out of the file. Rounding can lift
// an angle just below a full turn to 360, which then wraps: 359.99997 becomes 360 and ends as 0.
json Euler(const Quat& q) {
    Vec3 e = math::ToEuler(q);
    for (int i = 0; i < 3; ++i) {
        float v = std::round(e[i] * 1e4f) / 1e4f;
        if (v >= 360.f)
            v -= 360.f;
        // Negative zero equals zero, so this also turns -0 into a plain 0.
        e[i] = v == 0.f ? 0.f : v;
    }
    return Floats3(e);
}

bool SameRotation(const Quat& a, const Quat& b) {
    return math::Angle(a, b) < 1e-3f;
}

// Counts the components of exactly the same dynamic type that come before this one; a derived
// class does not count. In the list Transform, A, B, A the second A gets 1.
int SameClassIndex(const Component& component) {
    int index = 0;
    for (const auto& c : component.GetEntity()->Components()) {
        if (c.get() == &component)
            return index;
        if (typeid(*c) == typeid(component))
            ++index;
    }
    return index;
}

// Defaults hold no references: a new instance points at nothing.
class NoRefs final : public reflect::SaveContext {
  public:
    json RefTo(const Object*) override { return nullptr; }
};

}  // namespace

// The float 0.1 widened to double is 0.10000000149011612. Formatted as a float it gives the
// shortest text that reads back the same, "0.1", and parsing that gives the double that prints as
// 0.1. Integers, NaN and doubles that do not survive the trip through float stay as they are, so a
// second run changes nothing.
void TidyFloats(json& j) {
    if (j.is_number_float()) {
        const double v = j.get<double>();
        const auto f = static_cast<float>(v);
        if (std::isfinite(f) && static_cast<double>(f) == v)
            j = std::stod(fmt::format("{}", f));
    } else if (j.is_structured()) {
        for (auto& item : j)
            TidyFloats(item);
    }
}

// The returned reference stays valid as long as this object, since an unordered_map does not move
// its elements when it grows.
const json& FieldDefaults::Of(const reflect::ClassInfo& info) {
    if (const auto it = cache_.find(&info); it != cache_.end())
        return it->second;
    // The empty object is cached before anything is tried, so a class whose construction throws is
    // tried and reported once. With empty defaults, WithoutDefaults removes nothing.
    json& slot = cache_[&info] = json::object();
    if (!info.create)
        return slot;
    try {
        const std::unique_ptr<Object> fresh = info.create();
        NoRefs none;
        slot = WriteFields(*fresh, info, none);
    } catch (const std::exception& e) {
        Log::Warning("A new {} could not be made ({}); all its fields are written", info.name, e.what());
        slot = json::object();
    }
    return slot;
}

// Walks the defaults, not the fields, so erasing does not disturb the iteration. The match is
// exact: both sides must come from WriteFields before TidyFloats has touched either, or equal
// floats could look different.
json WithoutDefaults(json fields, const json& defaults) {
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        const auto field = fields.find(it.key());
        if (field != fields.end() && *field == *it)
            fields.erase(field);
    }
    return fields;
}

// Searches from the class towards its bases and stops at the first match, so a name used at two
// levels means the derived one, in step with WriteFields.
json WriteField(const Object& object, const reflect::ClassInfo& info, const std::string& name,
                reflect::SaveContext& refs) {
    auto& target = const_cast<Object&>(object);
    for (const reflect::ClassInfo* level = &info; level; level = level->Base()) {
        for (const reflect::FieldInfo& f : level->fields) {
            if (f.name == name) {
                // Fields are written from their own level's part of the object, which need not
                // start at the same address as the whole.
                const void* self = level->cast ? level->cast(&target) : nullptr;
                return self ? f.write(self, refs) : json();
            }
        }
    }
    return json();
}

json WriteFields(const Object& object, const reflect::ClassInfo& info, reflect::SaveContext& refs) {
    json out = json::object();
    auto& target = const_cast<Object&>(object);
    info.ForEachLevel([&](const reflect::ClassInfo& level) {
        const void* self = level.cast ? level.cast(&target) : nullptr;
        if (!self)
            return;
        for (const reflect::FieldInfo& f : level.fields) {
            if (!out.contains(f.name))
                out[f.name] = f.write(self, refs);
        }
    });
    return out;
}

// References as a scene file writes them.
class SceneWriter::SceneRefs final : public reflect::SaveContext {
  public:
    explicit SceneRefs(SceneWriter& writer) : writer_(writer) {}
    // Has a side effect: IdFor may give the target an id, which Write later puts on its node. Call
    // it only for values that go into the document.
    json RefTo(const Object* object) override {
        if (!object || !object->IsAlive())
            return nullptr;
        if (const auto* asset = dynamic_cast<const DataAsset*>(object)) {
            if (asset->Path().empty()) {
                Log::Warning("Saving '{}': the data asset '{}' has no file and is written as none",
                             writer_.scene_->Name(), asset->Name());
                return nullptr;
            }
            const char* key = dynamic_cast<const EntityTemplate*>(asset) ? "template" : "asset";
            return json{{key, asset->Path()}};
        }
        const auto* component = dynamic_cast<const Component*>(object);
        auto* entity =
            const_cast<Entity*>(component ? component->GetEntity() : dynamic_cast<const Entity*>(object));
        // Also catches an object that is neither an entity nor a component. The check must precede
        // IdFor, which would record an id for whatever entity it is given.
        if (!entity || entity->GetScene() != writer_.scene_) {
            Log::Warning("Saving '{}': a reference to '{}' outside the scene is written as none",
                         writer_.scene_->Name(), object->Name());
            return nullptr;
        }
        const std::string id = writer_.IdFor(entity);
        if (id.empty())
            return nullptr;
        json out{{"ref", id}};
        if (component) {
            const char* name = ComponentName(*component);
            if (!name) {
                Log::Warning("Saving '{}': '{}' refers to an unregistered component, written as none",
                             writer_.scene_->Name(), entity->Name());
                return nullptr;
            }
            // The written form holds a type name and no index, so it can only address the first
            // component of that type.
            if (SameClassIndex(*component) > 0)
                Log::Warning("Saving '{}': a reference to the second {} on '{}' will load as the first",
                             writer_.scene_->Name(), name, entity->Name());
            out["component"] = name;
        }
        return out;
    }

  private:
    SceneWriter& writer_;
};

// References written relative to a copy's root, so a copy and a fresh copy
// of the same template compare equal when they point at matching parts.
class SceneWriter::RelativeRefs final : public reflect::SaveContext {
  public:
    explicit RelativeRefs(const Entity* root) : root_(root) {}
    // These values are compared and not saved, so they may contain instance ids, and an index
    // tells two components of one type apart. No scene ids are handed out here, so comparing a
    // copy leaves the document unaffected.
    json RefTo(const Object* object) override {
        if (!object || !object->IsAlive())
            return nullptr;
        if (const auto* asset = dynamic_cast<const DataAsset*>(object))
            return json{
                {"asset", asset->Path().empty() ? fmt::format("#{}", asset->InstanceId()) : asset->Path()}};
        const auto* component = dynamic_cast<const Component*>(object);
        const Entity* entity = component ? component->GetEntity() : dynamic_cast<const Entity*>(object);
        if (!entity)
            return json{{"object", object->InstanceId()}};
        json out{{"ref", Locate(entity)}};
        if (component) {
            const char* name = ComponentName(*component);
            out["component"] = name ? name : "?";
            out["index"] = SameClassIndex(*component);
        }
        return out;
    }

  private:
    // Climbs from the entity and builds a path of sibling indices: index 2 under index 0 under the
    // root gives "~/0/2", the root itself "~". An entity outside the copy gets its instance id,
    // which cannot equal an inner path, so a reference redirected out of the copy shows as a
    // difference.
    std::string Locate(const Entity* entity) const {
        std::string path;
        for (const Entity* e = entity; e;
             e = e->GetTransform().Parent() ? e->GetTransform().Parent()->GetEntity() : nullptr) {
            if (e == root_)
                return fmt::format("~{}", path);
            path = fmt::format("/{}{}", e->GetTransform().GetSiblingIndex(), path);
        }
        return fmt::format("#{}", entity->InstanceId());
    }
    const Entity* root_;
};

SceneWriter::SceneWriter(ContentLibrary& library) : library_(library) {}

// Defined here because destroying the unique_ptr to SceneRefs needs the complete class, which the
// header only declares.
SceneWriter::~SceneWriter() = default;

json SceneWriter::Write(const Scene& scene) {
    scene_ = &scene;
    refs_ = std::make_unique<SceneRefs>(*this);
    // Every root is planned before ids are reserved, because the next pass skips whatever a
    // placement covers.
    for (Entity* root : scene.RootEntities())
        Plan(root);
    // Ids the file already uses stay; new ones are chosen around them.
    std::vector<Entity*> stack(scene.RootEntities().rbegin(), scene.RootEntities().rend());
    while (!stack.empty()) {
        Entity* e = stack.back();
        stack.pop_back();
        // Everything below a covered entity is covered too, so nothing is lost by not going
        // deeper. References to it are built from the placement root's id.
        if (coveredBy_.count(e))
            continue;
        const std::string id = library_.ContentId(*e);
        // If two entities carry the same id, the first one reached keeps it; the other gets a new
        // one in IdFor, and only if something refers to it.
        if (!id.empty() && usedIds_.insert(id).second)
            ids_[e] = id;
        for (Transform* child : e->GetTransform().Children())
            stack.push_back(child->GetEntity());
    }

    json document = json::object();
    json& entities = document["entities"] = json::array();
    for (size_t i = 0; i < scene.RootEntities().size(); ++i)
        entities.push_back(WriteNode(scene.RootEntities()[i], fmt::format("/entities/{}", i)));
    // Waits until all nodes exist, since a reference may give an id to an entity whose node was
    // written earlier.
    for (const auto& [entity, pointer] : pointers_) {
        if (const auto it = ids_.find(entity); it != ids_.end())
            document[json::json_pointer(pointer)]["id"] = it->second;
    }
    // Comes last, so the comparisons with defaults and templates have run on the raw numbers.
    TidyFloats(document);
    return document;
}

// The outermost copy is tried first. If it fits, its descendants are covered and not planned; if
// not, the search goes on below it, so a copy nested in one written in full can still become a
// placement.
void SceneWriter::Plan(Entity* entity) {
    const std::string templatePath = library_.TemplatePathOf(*entity);
    if (!templatePath.empty()) {
        Placement placement;
        if (TryPlacement(entity, templatePath, placement)) {
            placements_.emplace(entity, std::move(placement));
            for (Transform* child : entity->GetTransform().Children())
                Cover(child->GetEntity(), entity);
            return;
        }
    }
    for (Transform* child : entity->GetTransform().Children())
        Plan(child->GetEntity());
}

// The root itself is not entered. IdFor calls itself on the root of a covered entity, and that
// would not end if the root were covered by itself.
void SceneWriter::Cover(Entity* entity, Entity* root) {
    coveredBy_[entity] = root;
    for (Transform* child : entity->GetTransform().Children())
        Cover(child->GetEntity(), root);
}

// `refs` must be relative to the copy's own root, or matching inner references of two copies would
// compare unequal.
SceneWriter::EntitySnapshot SceneWriter::Snapshot(Entity* entity, reflect::SaveContext& refs) {
    EntitySnapshot s;
    s.live = entity;
    s.name = entity->Name();
    s.active = entity->ActiveSelf();
    s.tag = entity->Tag();
    s.layer = entity->Layer();
    const Transform& t = entity->GetTransform();
    s.position = t.LocalPosition();
    s.rotation = t.LocalRotation();
    s.scale = t.LocalScale();
    for (const auto& c : entity->Components()) {
        if (c.get() == &entity->GetTransform())
            continue;
        ComponentSnapshot cs;
        cs.live = c.get();
        // Null for an unregistered class. The entry is kept all the same, so that Compare meets it
        // and refuses the placement.
        cs.info = reflect::TypeRegistry::Instance().ClassOf(*c);
        if (const auto* b = dynamic_cast<const Behaviour*>(c.get()))
            cs.enabled = b->Enabled();
        if (cs.info)
            cs.fields = WriteFields(*c, *cs.info, refs);
        s.components.push_back(std::move(cs));
    }
    for (Transform* child : t.Children())
        s.children.push_back(Snapshot(child->GetEntity(), refs));
    return s;
}

const SceneWriter::EntitySnapshot* SceneWriter::FreshCopy(const std::string& templatePath) {
    if (const auto it = fresh_.find(templatePath); it != fresh_.end())
        return it->second.get();
    // Making the empty slot first also remembers failure: a template that cannot be loaded or
    // built is tried once, with one warning however many copies the scene holds.
    std::unique_ptr<EntitySnapshot>& slot = fresh_[templatePath];
    const Result<EntityTemplate*> loaded = library_.LoadTemplate(templatePath);
    if (!loaded) {
        Log::Warning("Saving '{}': {}; its copies are written in full", scene_->Name(), loaded.error());
        return nullptr;
    }
    EntityTemplate* tmpl = *loaded;
    // A throwaway copy, built like any other and discarded before a single
    // hook runs, tells what the template gives each field.
    Scene scratch("template copy", std::string(), -1);
    {
        Runtime::ActivationBatch batch(Runtime::Current());
        batch.Discard();
        std::string error;
        EntityBuilder builder(library_, error);
        Entity* root = builder.CreateCopy(*tmpl, scratch, nullptr);
        // The snapshot has to fall between reading the fields and DestroyCreated, which removes
        // the entities it reads from.
        if (root && builder.ReadFields()) {
            RelativeRefs refs(root);
            slot = std::make_unique<EntitySnapshot>(Snapshot(root, refs));
        } else {
            Log::Warning("Saving '{}': {}; its copies are written in full", scene_->Name(), error);
        }
        builder.DestroyCreated();
    }
    scratch.DestroyAll();
    // The copied entities are gone by now, so the pointers to them are cleared; Compare takes live
    // pointers from the scene's side only.
    if (slot) {
        std::vector<EntitySnapshot*> stack{slot.get()};
        while (!stack.empty()) {
            EntitySnapshot* s = stack.back();
            stack.pop_back();
            s->live = nullptr;
            for (ComponentSnapshot& c : s->components)
                c.live = nullptr;
            for (EntitySnapshot& child : s->children)
                stack.push_back(&child);
        }
    }
    return slot.get();
}

// The snapshot `live` ends with this call, but the overrides in `out` point at the scene's own
// components, so those must stay in place until Write is done.
bool SceneWriter::TryPlacement(Entity* root, const std::string& templatePath, Placement& out) {
    const EntitySnapshot* fresh = FreshCopy(templatePath);
    if (!fresh)
        return false;
    RelativeRefs refs(root);
    const EntitySnapshot live = Snapshot(root, refs);
    out.templatePath = templatePath;
    return Compare(live, *fresh, std::string(), root, true, out);
}

// Walks both trees in step, pairing components and children by position, and collects overrides on
// the way. False means a difference that a placement cannot express; `out` may then be partly
// filled and must be dropped.
bool SceneWriter::Compare(const EntitySnapshot& live, const EntitySnapshot& fresh,
                          const std::string& childPath, Entity* root, bool isRoot, Placement& out) {
    // The root's name is not compared, because WritePlacement writes it in any case.
    if (isRoot) {
        // The placement carries the root's own state; the rest must match.
        out.active = live.active != fresh.active;
        out.tag = live.tag != fresh.tag;
        out.layer = live.layer != fresh.layer;
        out.position = !math::Approximately(live.position, fresh.position);
        out.rotation = !SameRotation(live.rotation, fresh.rotation);
        out.scale = !math::Approximately(live.scale, fresh.scale);
    } else if (live.name != fresh.name || live.active != fresh.active || live.tag != fresh.tag ||
               live.layer != fresh.layer || !math::Approximately(live.position, fresh.position) ||
               !SameRotation(live.rotation, fresh.rotation) ||
               !math::Approximately(live.scale, fresh.scale)) {
        return false;
    }
    if (live.components.size() != fresh.components.size() || live.children.size() != fresh.children.size())
        return false;
    for (size_t i = 0; i < live.components.size(); ++i) {
        const ComponentSnapshot& a = live.components[i];
        const ComponentSnapshot& b = fresh.components[i];
        // Overrides carry fields only, so a changed enabled flag rules the placement out, even on
        // the root.
        if (!a.info || a.info != b.info || a.enabled != b.enabled)
            return false;
        std::vector<std::string> differing;
        for (auto it = a.fields.begin(); it != a.fields.end(); ++it) {
            const auto other = b.fields.find(it.key());
            if (other == b.fields.end() || *other != *it)
                differing.push_back(it.key());
        }
        if (differing.empty())
            continue;
        // An override reaches the first component of its type at a child path.
        for (size_t j = 0; j < i; ++j) {
            if (live.components[j].info == a.info)
                return false;
        }
        // Siblings of the same name share a path, which may then lead to the other one. Only
        // entities that need an override are held to this.
        if (!isRoot && root->GetTransform().Find(childPath) != &live.live->GetTransform())
            return false;
        // For the root the child path is empty and the key starts with the slash, as in "/Image";
        // on a child named Canvas it is "Canvas/Image".
        out.overrides.push_back({childPath + "/" + a.info->name, a.live, a.info, std::move(differing)});
    }
    for (size_t i = 0; i < live.children.size(); ++i) {
        const std::string& name = live.children[i].name;
        // The slash separates names in a path, so a name containing one would read as two levels.
        if (name.find('/') != std::string::npos)
            return false;
        if (!Compare(live.children[i], fresh.children[i], childPath.empty() ? name : childPath + "/" + name,
                     root, false, out))
            return false;
    }
    return true;
}

json SceneWriter::WriteNode(Entity* entity, const std::string& pointer) {
    pointers_.emplace_back(entity, pointer);
    if (const auto it = placements_.find(entity); it != placements_.end())
        return WritePlacement(entity, it->second);
    return WriteEntity(entity, pointer);
}

// Values equal to the defaults tested below are left out, so an untouched entity without
// components or children comes out as its name alone.
json SceneWriter::WriteEntity(Entity* entity, const std::string& pointer) {
    json out = json::object();
    out["name"] = entity->Name();
    if (!entity->ActiveSelf())
        out["active"] = false;
    if (entity->Tag() != "Untagged")
        out["tag"] = entity->Tag();
    if (entity->Layer() != 0)
        out["layer"] = entity->Layer();
    const Transform& t = entity->GetTransform();
    json transform = json::object();
    if (!math::Approximately(t.LocalPosition(), Vec3(0.f)))
        transform["position"] = Floats3(t.LocalPosition());
    if (!SameRotation(t.LocalRotation(), math::Identity))
        transform["rotation"] = Euler(t.LocalRotation());
    if (!math::Approximately(t.LocalScale(), Vec3(1.f)))
        transform["scale"] = Floats3(t.LocalScale());
    if (!transform.empty())
        out["transform"] = std::move(transform);

    json components = json::array();
    for (const auto& c : entity->Components()) {
        if (c.get() == &t)
            continue;
        const reflect::ClassInfo* info = reflect::TypeRegistry::Instance().ClassOf(*c);
        if (!info) {
            Log::Warning("Saving '{}': '{}' has a {} that content cannot describe; it is left out",
                         scene_->Name(), entity->Name(), TypeNameOf(*c));
            continue;
        }
        json component{{"type", info->name}};
        if (const auto* b = dynamic_cast<const Behaviour*>(c.get()); b && !b->Enabled())
            component["enabled"] = false;
        // References in the fields go through refs_, so this step is where their targets receive
        // ids.
        json fields = WithoutDefaults(WriteFields(*c, *info, *refs_), defaults_.Of(*info));
        if (!fields.empty())
            component["fields"] = std::move(fields);
        components.push_back(std::move(component));
    }
    if (!components.empty())
        out["components"] = std::move(components);

    json children = json::array();
    const auto& list = t.Children();
    // Each child must yield exactly one node, in order. Skipping one would make later pointers,
    // such as "/entities/0/children/2", name the wrong node.
    for (size_t i = 0; i < list.size(); ++i)
        children.push_back(WriteNode(list[i]->GetEntity(), pointer + "/children/" + std::to_string(i)));
    if (!children.empty())
        out["children"] = std::move(children);
    return out;
}

// Flagged values are written whatever they are: a root active in the scene but inactive in its
// template gets "active": true, which WriteEntity would leave out.
json SceneWriter::WritePlacement(Entity* entity, const Placement& placement) {
    json out = json::object();
    out["template"] = placement.templatePath;
    out["name"] = entity->Name();
    if (placement.active)
        out["active"] = entity->ActiveSelf();
    if (placement.tag)
        out["tag"] = entity->Tag();
    if (placement.layer)
        out["layer"] = entity->Layer();
    const Transform& t = entity->GetTransform();
    json transform = json::object();
    if (placement.position)
        transform["position"] = Floats3(t.LocalPosition());
    if (placement.rotation)
        transform["rotation"] = Euler(t.LocalRotation());
    if (placement.scale)
        transform["scale"] = Floats3(t.LocalScale());
    if (!transform.empty())
        out["transform"] = std::move(transform);
    if (!placement.overrides.empty()) {
        json overrides = json::object();
        for (const Override& o : placement.overrides) {
            // Only the differing fields are written: writing the others
            // would hand out ids to entities nothing outside refers to.
            json& fields = overrides[o.key] = json::object();
            // Written afresh, not taken from the snapshot, whose references are in the relative
            // form meant for comparing.
            for (const std::string& name : o.fields)
                fields[name] = WriteField(*o.component, *o.info, name, *refs_);
        }
        out["overrides"] = std::move(overrides);
    }
    return out;
}

// Gives the known id, a path below the root's id for an entity inside a placement, or a new id.
// Image under Canvas in a copy with the id Menu gives "Menu/Canvas/Image". An empty result means
// the entity cannot be addressed.
std::string SceneWriter::IdFor(Entity* entity) {
    if (const auto it = ids_.find(entity); it != ids_.end())
        return it->second;
    if (const auto it = coveredBy_.find(entity); it != coveredBy_.end()) {
        Entity* root = it->second;
        std::string path;
        for (Entity* e = entity; e && e != root;
             e = e->GetTransform().Parent() ? e->GetTransform().Parent()->GetEntity() : nullptr)
            path = path.empty() ? e->Name() : e->Name() + "/" + path;
        // The path is built from names, so looking it up again proves that it leads to this very
        // entity.
        if (root->GetTransform().Find(path) != &entity->GetTransform()) {
            Log::Warning(
                "Saving '{}': '{}' inside a template copy has no unique path; a reference to it is "
                "written as none",
                scene_->Name(), entity->Name());
            return std::string();
        }
        return IdFor(root) + "/" + path;
    }
    std::string id = NewId(entity->Name());
    ids_[entity] = id;
    return id;
}

// Keeps ASCII letters, digits, '_' and '-', turns spaces into '_' and drops the rest: "Big Door
// (2)" becomes "Big_Door_2". Dropping '/' matters, as IdFor uses it to join an id and a path.
std::string SceneWriter::NewId(const std::string& name) {
    std::string base;
    for (char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
            c == '-')
            base += c;
        else if (c == ' ')
            base += '_';
    }
    if (base.empty())
        base = "entity";
    std::string id = base;
    // The insertion both tests and reserves the id. If "Door" is taken, "Door_2" is tried next,
    // then "Door_3".
    for (int n = 2; !usedIds_.insert(id).second; ++n)
        id = base + "_" + std::to_string(n);
    return id;
}

}  // namespace engine::content
