/*
 * Builds entities from JSON in two passes. CreateScene or CreateCopy walks the description through
 * CreateEntity, which recurses into children and hands placements to PlaceTemplate; components are
 * attached on the way, but their fields are merely queued in pending_. ReadFields then works
 * through the queue, when the ids are known, so references may point forward. A fault is worded
 * through reader_ into the caller's error string and ends the walk, after which the caller must
 * run DestroyCreated. The queue points into the JSON documents, so these have to outlive both
 * passes.
 */
#include "engine/content/EntityBuilder.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "engine/content/ContentLibrary.h"
#include "engine/content/EntityTemplate.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Entity.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/reflect/Codec.h"

namespace engine::content {
namespace {

using reflect::JsonMember;
using reflect::JsonValue;
using reflect::PathScope;

// "[i]" path segments, made once: every component and child pushes one.
const std::string& Index(size_t i) {
    // The list grows on demand: a first call with 2 makes "[0]", "[1]" and "[2]". A later call may
    // move the strings, so the returned reference must not be kept across calls.
    static std::vector<std::string> made;
    while (made.size() <= i)
        made.push_back(fmt::format("[{}]", made.size()));
    return made[i];
}

// The members of an object `node` whose keys are in `keys`, each at its
// key's index, found in one walk over the node (in place of a lookup per
// key). False when the node also has a key outside `keys`: the caller then
// lets CheckKeys word the fault.
template <size_t N>
bool Collect(const JsonValue& node, const std::array<std::string_view, N>& keys,
             std::array<const JsonValue*, N>& found) {
    found.fill(nullptr);
    bool known = true;
    // For {"name": ..., "tag": ...} and the entity keys this fills slots 1 and 3 and leaves the
    // others null. If a key occurs twice, the later value stays. An unknown key doesn't stop the
    // walk.
    for (const auto& [key, value] : node.members()) {
        size_t i = 0;
        while (i < N && keys[i] != key)
            ++i;
        if (i < N)
            found[i] = &value;
        else
            known = false;
    }
    return known;
}

// The keys an entity or a template placement may have, by index.
enum EntityKey : size_t {
    // Collect stores a value at the position of its key, so these enumerators must keep the order
    // of kEntityKeys, and a new key has to be added to both at the same place.
    kId,
    kName,
    kActive,
    kTag,
    kLayer,
    kTransform,
    kComponents,
    kChildren,
    kTemplate,
    kOverrides
};
constexpr std::array<std::string_view, 10> kEntityKeys = {
    "id", "name", "active", "tag", "layer", "transform", "components", "children", "template", "overrides"};

// Same order as kComponentKeys, for the same reason.
enum ComponentKey : size_t { kType, kEnabled, kFields };
constexpr std::array<std::string_view, 3> kComponentKeys = {"type", "enabled", "fields"};

// Same order as kTransformKeys.
enum TransformKey : size_t { kPosition, kRotation, kScale };
constexpr std::array<std::string_view, 3> kTransformKeys = {"position", "rotation", "scale"};

}  // namespace

// The builder and its reader write to the same error string, which belongs to the caller and must
// outlive the builder.
EntityBuilder::EntityBuilder(ContentLibrary& library, std::string& error)
    : library_(library), error_(error), reader_(library, error) {}

// Reports the first key outside the list and returns false, or true when there is none. Callers
// that use Collect come here just to word the fault, so their list has to leave out the key that
// made them refuse the node.
bool EntityBuilder::CheckKeys(const JsonValue& node, std::initializer_list<std::string_view> keys,
                              const char* what) {
    for (const JsonMember& m : node.members()) {
        const std::string_view key = m.key;
        const bool known =
            std::any_of(keys.begin(), keys.end(), [&](std::string_view k) { return key == k; });
        if (!known) {
            std::string list;
            for (std::string_view k : keys) {
                if (!list.empty())
                    list += ", ";
                list += k;
            }
            // The offending key becomes part of the path, so the message points at the key and not
            // merely at the object around it.
            PathScope scope(reader_, std::string(key));
            return reader_.FailKey(fmt::format("{} ({})", what, list));
        }
    }
    return true;
}

// Creates the entities without reading component fields; the caller has to follow with ReadFields.
// An empty array is valid and gives an empty scene.
bool EntityBuilder::CreateScene(const std::string& file, const JsonValue& document, Scene& scene) {
    buildingScene_ = true;
    // Queued fields and outer calls keep references to scopes while nested templates add more, so
    // scopes_ must be a container that leaves its elements in place as it grows.
    IdScope& top = scopes_.emplace_back();
    top.file = file;
    top.root = &document;
    reader_.SetScope(&top, &document);
    if (!document.is_object())
        return reader_.Fail("a scene: {\"entities\": [...]}");
    if (!CheckKeys(document, {"entities"}, "a key of a scene"))
        return false;
    const JsonValue* entities = document.find("entities");
    PathScope scope(reader_, "entities");
    if (!entities || !entities->is_array())
        return reader_.Fail("an array of entities");
    for (size_t i = 0; i < entities->size(); ++i) {
        PathScope item(reader_, Index(i));
        if (!CreateEntity((*entities)[i], top, scene, nullptr))
            return false;
    }
    return true;
}

// Treats the template's description like an entity of a scene file, but with the template as the
// file that messages name and ids belong to.
Entity* EntityBuilder::CreateCopy(const EntityTemplate& tmpl, Scene& scene, Transform* parent) {
    // Remembered so that CreateEntity recognises the copy's root as a top of this build even
    // though it has a parent. Otherwise a failed copy under an existing entity would not be noted
    // for destruction.
    externalParent_ = parent;
    IdScope& top = scopes_.emplace_back();
    top.file = tmpl.Path();
    top.root = &tmpl.Document();
    reader_.SetScope(&top, top.root);
    PathScope scope(reader_, "entity");
    // The template counts as open while its content is built, so a placement of it further down is
    // refused.
    templateStack_.push_back(tmpl.Path());
    Entity* root = CreateEntity(tmpl.Description(), top, scene, parent);
    templateStack_.pop_back();
    if (root)
        records_.push_back({root, std::string(), tmpl.Path()});
    return root;
}

// Handles both forms of an entity node. Null means that the fault is already worded; entities made
// up to that point remain until DestroyCreated.
Entity* EntityBuilder::CreateEntity(const JsonValue& node, IdScope& scope, Scene& scene, Transform* parent) {
    if (depth_ >= MaxDepth) {
        reader_.Fail(fmt::format("at most {} levels of nested children and templates", MaxDepth));
        return nullptr;
    }
    // Lowers the depth again on whichever return is taken. A placement uses two levels, one for
    // its own node and one for the root of the template it brings in.
    struct Level {
        int& depth;
        ~Level() { --depth; }
    } level{++depth_};
    if (!node.is_object()) {
        reader_.Fail("an entity object");
        return nullptr;
    }
    EntityMembers m;
    const bool known = Collect(node, kEntityKeys, m);
    if (m[kTemplate]) {
        // The template supplies components and children, so a placement may not list its own. The
        // allowed keys passed below omit both, which makes CheckKeys name the one that was used.
        if (!known || m[kComponents] || m[kChildren]) {
            CheckKeys(node, {"template", "id", "name", "active", "tag", "layer", "transform", "overrides"},
                      "a key of a template placement");
            return nullptr;
        }
        return PlaceTemplate(m, scope, scene, parent);
    }
    // Overrides make sense on a copy alone, so without "template" the key is refused like an
    // unknown one.
    if (!known || m[kOverrides]) {
        CheckKeys(node, {"id", "name", "active", "tag", "layer", "transform", "components", "children"},
                  "a key of an entity");
        return nullptr;
    }
    // Required here, whereas a placement may omit it and keep the name from its template.
    const JsonValue* name = m[kName];
    if (!name || !name->is_string()) {
        PathScope s(reader_, "name");
        reader_.Fail("the entity's name (a string)");
        return nullptr;
    }

    // Counts created entities rather than nodes in the file. Three nested templates that each
    // place the next ten times already give 1000 at the innermost level, so a small file can ask
    // for a huge scene.
    if (++entityCount_ > MaxEntities) {
        reader_.Fail(fmt::format(
            "at most {} entities in one load (templates placed inside templates multiply)", MaxEntities));
        return nullptr;
    }
    const std::string entityName(name->str());
    Entity* entity = parent ? Entity::Create(entityName, parent) : Entity::Create(entityName, &scene);
    // Destroying the tops of the build on failure takes everything below.
    if (!parent || parent == externalParent_)
        created_.emplace_back(entity);
    // The id is registered before components and children are created, so a duplicate is reported
    // at the later of the two entities.
    if (!ReadId(m[kId], false, scope, *entity) || !ReadEntityState(m, *entity))
        return nullptr;

    if (const JsonValue* components = m[kComponents]) {
        PathScope s(reader_, "components");
        if (!components->is_array()) {
            reader_.Fail("an array of components");
            return nullptr;
        }
        for (size_t i = 0; i < components->size(); ++i) {
            PathScope item(reader_, Index(i));
            if (!CreateComponent((*components)[i], scope, *entity))
                return nullptr;
        }
    }
    if (const JsonValue* children = m[kChildren]) {
        PathScope s(reader_, "children");
        if (!children->is_array()) {
            reader_.Fail("an array of entities");
            return nullptr;
        }
        for (size_t i = 0; i < children->size(); ++i) {
            PathScope item(reader_, Index(i));
            // Children share the scope of their parent, so an id must be unique across the whole
            // file and not just among siblings.
            if (!CreateEntity((*children)[i], scope, scene, &entity->GetTransform()))
                return nullptr;
        }
    }
    return entity;
}

// Builds the copy inside a scope for the template, then returns to the scope of the file holding
// the placement and applies the placement's own keys on top. Reader scope, path and template stack
// have to be switched and restored together.
Entity* EntityBuilder::PlaceTemplate(const EntityMembers& m, IdScope& scope, Scene& scene,
                                     Transform* parent) {
    EntityTemplate* tmpl = nullptr;
    {
        PathScope s(reader_, "template");
        const JsonValue& path = *m[kTemplate];
        if (!path.is_string()) {
            reader_.Fail("the content path of a template");
            return nullptr;
        }
        // The library returns an already loaded template again, so many placements of one file
        // cost a single read. A load error is quoted inside the message for this placement.
        const Result<EntityTemplate*> loaded = library_.LoadTemplate(path.get<std::string>());
        if (!loaded) {
            reader_.Fail(fmt::format("a template that loads ({})", loaded.error()));
            return nullptr;
        }
        tmpl = *loaded;
        // Compares the path of the loaded template with those still open. With x.json placing
        // y.json and y.json placing x.json, the second x is refused here rather than recursing
        // until the depth limit.
        if (std::find(templateStack_.begin(), templateStack_.end(), tmpl->Path()) != templateStack_.end()) {
            reader_.Fail("a template that does not contain itself");
            return nullptr;
        }
    }

    // The copy is read in the template's own scope, then the placement's
    // keys and overrides are read back in this file's scope.
    IdScope& inner = scopes_.emplace_back();
    inner.file = tmpl->Path();
    inner.root = &tmpl->Document();
    // Taken before the path segments are swapped out, while the reader still stands at the
    // placement.
    inner.placedAt = reader_.Where();
    std::vector<std::string> outerSegments;
    // The swap leaves the reader with an empty path, so faults inside the copy are located from
    // the top of the template file. The outer segments are kept for the way back.
    outerSegments.swap(reader_.Segments());
    const JsonValue* outerBase = scope.root;
    reader_.SetScope(&inner, inner.root);
    reader_.PushPath("entity");
    templateStack_.push_back(tmpl->Path());
    Entity* root = CreateEntity(tmpl->Description(), inner, scene, parent);
    templateStack_.pop_back();
    // Back to this file (an error inside the copy is already worded).
    reader_.SetScope(&scope, outerBase);
    // Restored before the null check, because the path scopes of the calling functions still have
    // to unwind on these segments when the copy failed. This also drops the "entity" segment
    // pushed above.
    reader_.Segments().swap(outerSegments);
    if (!root)
        return nullptr;

    if (const JsonValue* name = m[kName]) {
        PathScope s(reader_, "name");
        if (!name->is_string()) {
            reader_.Fail("the entity's name (a string)");
            return nullptr;
        }
        root->SetName(name->get<std::string>());
    }
    // These ids go into the outer file's scope. The root may thus be known by one id inside its
    // template and by another in the file that placed it.
    if (!ReadId(m[kId], true, scope, *root) || !ReadEntityState(m, *root))
        return nullptr;
    Record record{root, std::string(), tmpl->Path()};
    // An id given inside another template is local to that template, so it is not recorded as the
    // entity's id in a scene.
    if (const JsonValue* id = m[kId]; id && IsSceneScope(scope))
        record.id = id->get<std::string>();
    // Added after the records of templates nested at the same root, so the outermost template is
    // the last one noted for that entity.
    records_.push_back(std::move(record));

    // By now the copy's own fields are queued, and the overrides are queued behind them.
    // ReadFields keeps that order, so if the template sets a speed of 2 and the override says 5,
    // the component ends with 5.
    if (const JsonValue* overrides = m[kOverrides]) {
        PathScope s(reader_, "overrides");
        if (!ReadOverrides(*overrides, scope, *root))
            return nullptr;
    }
    return root;
}

// Finds the component each key names and queues the override's fields; nothing is written to the
// component yet.
bool EntityBuilder::ReadOverrides(const JsonValue& overrides, const IdScope& scope, Entity& root) {
    if (!overrides.is_object())
        return reader_.Fail("an object of \"<child path>/<component type>\": {fields}");
    for (const JsonMember& member : overrides.members()) {
        const std::string key(member.key);
        PathScope s(reader_, key);
        // Splits at the last slash: "Body/Arm/Mover" gives the child path "Body/Arm" and the type
        // "Mover". Both "/Mover" and plain "Mover" give an empty path, which means the copy's
        // root.
        const size_t slash = key.rfind('/');
        const std::string childPath = slash == std::string::npos ? std::string() : key.substr(0, slash);
        const std::string typeName = slash == std::string::npos ? key : key.substr(slash + 1);
        Entity* target = &root;
        if (!childPath.empty()) {
            Transform* child = root.GetTransform().Find(childPath);
            if (!child)
                return reader_.FailKey(fmt::format("a child path of the copy; \"{}\" has no child \"{}\"",
                                                   root.Name(), childPath));
            target = child->GetEntity();
        }
        const reflect::ClassInfo* info = reflect::TypeRegistry::Instance().Find(typeName);
        if (const auto ambiguous = reflect::TypeRegistry::Instance().Ambiguity(typeName))
            return reader_.FailKey(*ambiguous);
        Component* component = nullptr;
        if (info && info->isComponent) {
            for (const auto& c : target->Components()) {
                // The class must match exactly, so naming a base class doesn't find a derived
                // component. With several of the same class, the first one gets the override.
                if (reflect::TypeRegistry::Instance().ClassOf(*c) == info) {
                    component = c.get();
                    break;
                }
            }
        }
        if (!component)
            return reader_.FailKey(fmt::format("a component of the copy; \"{}\" has no {}", target->Name(),
                                               typeName.empty() ? "component type after the '/'" : typeName));
        if (!member.value.is_object())
            return reader_.Fail("an object of fields");
        // Queued with the placement's scope, so a reference in an override resolves against the
        // ids of the file that wrote it and not those of the template.
        pending_.push_back({component, info, &member.value, &scope});
    }
    return true;
}

// Creates one component, attaches it and queues its fields. The object exists before its fields
// are read, so other components can refer to it whatever their order in the file.
bool EntityBuilder::CreateComponent(const JsonValue& node, IdScope& scope, Entity& entity) {
    if (!node.is_object())
        return reader_.Fail("a component: {\"type\": name, \"enabled\": bool, \"fields\": {...}}");
    std::array<const JsonValue*, 3> m;
    if (!Collect(node, kComponentKeys, m))
        return CheckKeys(node, {"type", "enabled", "fields"}, "a key of a component");
    Component* component = nullptr;
    const reflect::ClassInfo* info = nullptr;
    std::string typeName;
    {
        PathScope s(reader_, "type");
        const JsonValue* type = m[kType];
        if (!type || !type->is_string())
            return reader_.Fail("a component type name");
        typeName = type->get<std::string>();
        if (typeName == "Transform")
            return reader_.Fail("a component other than Transform (every entity has one: use \"transform\")");
        info = reflect::TypeRegistry::Instance().Find(typeName);
        if (const auto ambiguous = reflect::TypeRegistry::Instance().Ambiguity(typeName))
            return reader_.Fail(*ambiguous);
        if (!info || !info->isComponent)
            return reader_.Fail("a registered component type");
        if (!info->create)
            return reader_.Fail("a component type that can be created (this one is abstract)");
        std::unique_ptr<Object> object;
        // Constructors of registered types may throw; catching here adds the JSON path to the
        // message, which a handler further out could not do.
        try {
            object = info->create();
        } catch (const std::exception& e) {
            return reader_.Fail(
                fmt::format("a component that can be built ({} threw: {})", typeName, e.what()));
        }
        auto* created = dynamic_cast<Component*>(object.get());
        if (!created)
            return reader_.Fail("a registered component type");
        // Ownership moves from the Object pointer to a Component pointer and on to the entity. Up
        // to the release, an early return still destroys the object.
        object.release();
        std::unique_ptr<Component> owned(created);
        component = entity.AttachComponent(std::move(owned));
        if (!component)
            return reader_.Fail("a component the entity accepts");
    }

    if (const JsonValue* enabled = m[kEnabled]) {
        PathScope s(reader_, "enabled");
        if (!enabled->is_boolean())
            return reader_.Fail("a boolean");
        // Writing true is accepted for any component and changes nothing; false needs a Behaviour,
        // since that is the type with an enabled switch.
        if (!enabled->get<bool>()) {
            auto* behaviour = dynamic_cast<Behaviour*>(component);
            if (!behaviour)
                return reader_.Fail(fmt::format("true: a {} cannot be disabled", typeName));
            behaviour->SetEnabled(false);
        }
    }
    if (const JsonValue* fields = m[kFields])
        pending_.push_back({component, info, fields, &scope});
    return true;
}

// An absent id is fine: the entity just can't be referred to by id. For a placement, the caller
// makes the record, because it also has to hold the template path.
bool EntityBuilder::ReadId(const JsonValue* id, bool placement, IdScope& scope, Entity& entity) {
    if (!id)
        return true;
    PathScope s(reader_, "id");
    // A slash separates the id from a child path in references such as "hero/Body", so an id
    // containing one could not be told apart.
    if (!id->is_string() || id->str().empty() || id->str().find('/') != std::string_view::npos)
        return reader_.Fail("an entity id: a non-empty string without '/'");
    const std::string text(id->str());
    // emplace leaves an existing entry alone and reports it, so the first entity with the id keeps
    // it and the second fails the load.
    if (!scope.ids.emplace(text, &entity).second)
        return reader_.Fail("an id not used before in the file");
    if (IsSceneScope(scope) && !placement)
        records_.push_back({&entity, text, std::string()});
    return true;
}

// Shared by plain entities and placements. A key that is absent leaves the current value, which
// for a placement is the one its template gave.
bool EntityBuilder::ReadEntityState(const EntityMembers& m, Entity& entity) {
    if (const JsonValue* tag = m[kTag]) {
        PathScope s(reader_, "tag");
        if (!tag->is_string())
            return reader_.Fail("a tag (a string)");
        entity.SetTag(tag->get<std::string>());
    }
    if (const JsonValue* layer = m[kLayer]) {
        PathScope s(reader_, "layer");
        // Checked as a 64-bit number before narrowing. Read as an int first, 4294967296 could turn
        // into 0 and pass as a valid layer.
        if (!layer->is_number_integer() || layer->get<int64_t>() < 0 ||
            layer->get<int64_t>() >= engine::kLayerCount)
            return reader_.Fail(fmt::format("a layer number 0..{}", engine::kLayerCount - 1));
        entity.SetLayer(layer->get<int>());
    }
    if (const JsonValue* transform = m[kTransform]) {
        PathScope s(reader_, "transform");
        if (!ReadTransform(*transform, entity.GetTransform()))
            return false;
    }
    if (const JsonValue* active = m[kActive]) {
        PathScope s(reader_, "active");
        if (!active->is_boolean())
            return reader_.Fail("a boolean");
        // Inside the caller's activation batch this only sets the flag; the
        // batch's end decides what wakes.
        entity.SetActive(active->get<bool>());
    }
    return true;
}

// The three parts are independent: a placement that gives just "position" keeps the rotation and
// scale of its template.
bool EntityBuilder::ReadTransform(const JsonValue& node, Transform& transform) {
    if (!node.is_object())
        return reader_.Fail(
            "a transform: {\"position\": [x, y, z], \"rotation\": [x, y, z], \"scale\": [x, y, z]}");
    std::array<const JsonValue*, 3> m;
    if (!Collect(node, kTransformKeys, m))
        return CheckKeys(node, {"position", "rotation", "scale"}, "a key of a transform");
    // Serves as a buffer for the three parts in turn. Values left from one part do no harm, since
    // a successful read replaces x, y and z before they are used.
    Vec3 v;
    if (const JsonValue* it = m[kPosition]) {
        PathScope s(reader_, "position");
        if (!reflect::ReadFloats(*it, &v.x, 3, reader_, "[x, y, z]"))
            return false;
        transform.SetLocalPosition(v);
    }
    if (const JsonValue* it = m[kRotation]) {
        PathScope s(reader_, "rotation");
        if (!reflect::ReadFloats(*it, &v.x, 3, reader_, "Euler angles [x, y, z] in degrees"))
            return false;
        transform.SetLocalEulerAngles(v);
    }
    if (const JsonValue* it = m[kScale]) {
        PathScope s(reader_, "scale");
        if (!reflect::ReadFloats(*it, &v.x, 3, reader_, "[x, y, z]"))
            return false;
        transform.SetLocalScale(v);
    }
    return true;
}

// The second pass. Entries run in the order they were queued, which lets overrides win, and the
// first failure ends the pass with earlier components already filled.
bool EntityBuilder::ReadFields() {
    for (const Pending& p : pending_) {
        // Reading fields can run code of the components, which may destroy one that is still
        // waiting in the queue; the load then fails.
        if (!p.target->IsAlive()) {
            error_ = fmt::format("{}: a component was destroyed while its content was read", p.scope->file);
            return false;
        }
        // Neighbouring entries can come from different files, so the scope is set again for each
        // one; ids and message paths depend on it.
        reader_.SetScope(p.scope, p.fields);
        if (!reader_.ReadFields(*p.target, *p.info, *p.fields))
            return false;
    }
    return true;
}

// Undoes both passes after a failure. The tops alone are listed in created_, and destroying them
// takes their children along.
void EntityBuilder::DestroyCreated() {
    Runtime& runtime = Runtime::Current();
    for (auto it = created_.rbegin(); it != created_.rend(); ++it) {
        // The Ref gives null for an entity that is already gone, so it is not destroyed twice.
        if (Entity* e = it->Get())
            runtime.DestroyEntityNow(e);
    }
    created_.clear();
    // The records point to the entities just destroyed, so they must not reach
    // ContentLibrary::Remember.
    records_.clear();
}

}  // namespace engine::content
