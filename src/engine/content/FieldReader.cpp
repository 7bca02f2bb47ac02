/*
 * Fills the reflected fields of one object from JSON and resolves the references among them to
 * entities, components, assets or templates. SetScope comes first, giving the id table and the
 * node that paths start from. ReadFields then finds each key's field and hands the value to that
 * field's reader along with this object; ResolveObject turns a reference into a pointer and passes
 * the "ref" form on to ResolveEntity. Failures meet in Report, which keeps the first message,
 * built from the file, the JSON path and the value found there.
 */
#include "engine/content/FieldReader.h"

#include "engine/core/JsonError.h"

#include <fmt/format.h>

#include "engine/content/ContentFile.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Entity.h"

namespace engine::content {
namespace {

using nlohmann::json;
using reflect::JsonMember;
using reflect::JsonValue;

constexpr const char* kReferenceForms =
    "a reference: null, {\"ref\": id}, {\"ref\": id, \"component\": type}, {\"asset\": path} or "
    "{\"template\": path}";

// Tests the shape only: "[0]" passes and so does "[ab]", which is why Walk still has to handle a
// failed number conversion.
bool IsIndexSegment(const std::string& s) {
    return s.size() >= 3 && s.front() == '[' && s.back() == ']';
}

// A key such as "a.b" is refused here and written in brackets and quotes instead, so its dot can't
// be read as two steps of a path.
bool IsPlainName(const std::string& s) {
    if (s.empty())
        return false;
    for (char c : s) {
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

// Depth-first search for the node at `target`, writing its path. Only runs
// when an error is reported, so successful loads never pay for paths.
bool FindPath(const JsonValue& node, const JsonValue* target, std::string& path) {
    // Compares addresses, not contents, since equal values may occur many times in one file.
    if (&node == target)
        return true;
    // One string is shared by the whole search, so after each branch without the target it is cut
    // back to this length; otherwise segments of failed branches would stay in the path.
    const size_t mark = path.size();
    if (node.is_object()) {
        for (const JsonMember& m : node.members()) {
            AppendPathSegment(path, std::string(m.key));
            if (FindPath(m.value, target, path))
                return true;
            path.resize(mark);
        }
    } else if (node.is_array()) {
        for (size_t i = 0; i < node.size(); ++i) {
            AppendPathSegment(path, fmt::format("[{}]", i));
            if (FindPath(node[i], target, path))
                return true;
            path.resize(mark);
        }
    }
    return false;
}

// Follows segments down from a node to the value they name, giving null as soon as a step has no
// counterpart.
const JsonValue* Walk(const JsonValue* node, const std::vector<std::string>& segments) {
    for (const std::string& s : segments) {
        if (!node)
            return nullptr;
        // The node decides what a bracketed segment means: "[2]" is the third element of an array,
        // but on an object it is looked up as a key spelled that way.
        if (IsIndexSegment(s) && node->is_array()) {
            size_t index = 0;
            // stoul throws on text that isn't a number and on one too large. That counts as "no
            // such value" here, because an exception would replace the error being worded.
            try {
                index = std::stoul(s.substr(1, s.size() - 2));
            } catch (const std::exception&) {
                return nullptr;
            }
            node = index < node->size() ? &(*node)[index] : nullptr;
        } else if (node->is_object()) {
            node = node->find(s);
        } else {
            return nullptr;
        }
    }
    return node;
}

}  // namespace

// Adds one step to a printed path. The segments "items", "[2]" and "max hp" give items[2]["max
// hp"]: no dot before a bracket, and none at the start.
void AppendPathSegment(std::string& path, const std::string& segment) {
    if (IsIndexSegment(segment)) {
        path += segment;
    } else if (IsPlainName(segment)) {
        if (!path.empty())
            path += '.';
        // A key is input too: a megabyte of it stays out of the message.
        path += Excerpt(segment, 60);
    } else {
        // The replace handler matters because dump throws by default on invalid UTF-8, which a key
        // from a file may contain.
        path += fmt::format("[{}]",
                            Excerpt(json(segment).dump(-1, ' ', false, json::error_handler_t::replace), 40));
    }
}

std::string FieldNames(const reflect::ClassInfo& info) {
    std::string names;
    info.ForEachLevel([&](const reflect::ClassInfo& level) {
        for (const reflect::FieldInfo& f : level.fields)
            names += (names.empty() ? "" : ", ") + f.name;
    });
    return names.empty() ? "none" : names;
}

// Both pointers are kept, so the scope and the node must outlive the reads that follow. An error
// already reported is not cleared by this.
void FieldReader::SetScope(const IdScope* scope, const JsonValue* base) {
    scope_ = scope;
    base_ = base;
    segments_.clear();
}

// Joins two parts: the way from the file's root to the base node, found by search, and the
// segments entered since SetScope. The first part is empty when the base is the root itself.
std::string FieldReader::CurrentPath() const {
    std::string path;
    if (scope_ && scope_->root && base_ && base_ != scope_->root)
        FindPath(*scope_->root, base_, path);
    for (const std::string& s : segments_)
        AppendPathSegment(path, s);
    return path;
}

std::string FieldReader::Where() const {
    const std::string path = CurrentPath();
    const std::string file = scope_ ? scope_->file : std::string();
    return path.empty() ? file : file + ": " + path;
}

// Returns false in every case, so callers can report and fail in one statement. A full message
// reads "file: path: expected X, got Y (in the copy placed at Z)", with the parts that don't apply
// left out.
bool FieldReader::Report(const std::string& expected, bool quoteValue) {
    // The first error wins: it comes from the innermost failure, and callers that fail in turn
    // would only replace it with something vaguer.
    if (!error_.empty())
        return false;
    const std::string path = CurrentPath();
    std::string message = scope_ ? scope_->file + ": " : std::string();
    if (!path.empty())
        message += path + ": ";
    message += "expected " + expected;
    if (quoteValue) {
        if (const JsonValue* value = Walk(base_, segments_))
            message += ", got " + ShortJson(*value);
    }
    if (scope_ && !scope_->placedAt.empty())
        message += " (in the copy placed at " + scope_->placedAt + ")";
    error_ = std::move(message);
    return false;
}

Entity* FieldReader::FindId(const std::string& id) const {
    if (!scope_)
        return nullptr;
    // The whole text is tried first, so an id that itself contains a slash wins over the reading
    // as a child path.
    if (const auto it = scope_->ids.find(id); it != scope_->ids.end())
        return it->second;
    // "<id>/<child path>" reaches into a template copy placed in this file.
    const size_t slash = id.find('/');
    if (slash == std::string::npos)
        return nullptr;
    // Splits at the first slash only: "door/frame/handle" looks up the id "door", then asks its
    // transform for "frame/handle".
    const auto it = scope_->ids.find(id.substr(0, slash));
    if (it == scope_->ids.end())
        return nullptr;
    Transform* child = it->second->GetTransform().Find(id.substr(slash + 1));
    return child ? child->GetEntity() : nullptr;
}

bool FieldReader::ResolveObject(const JsonValue& value, const std::function<bool(const Object&)>& isA,
                                const std::string& typeName, Object*& out) {
    // Stays null on every failure. A JSON null also leaves it null but succeeds, so callers must
    // tell the two apart by the return value.
    out = nullptr;
    if (value.is_null())
        return true;
    if (!value.is_object())
        return Fail(kReferenceForms);
    // One walk over the members; any key outside the four is found again by
    // the loop below, which words the fault.
    const JsonValue* ref = nullptr;
    const JsonValue* component = nullptr;
    const JsonValue* assetPath = nullptr;
    const JsonValue* templatePath = nullptr;
    bool stray = false;
    for (const auto& [key, member] : value.members()) {
        if (key == "ref")
            ref = &member;
        else if (key == "component")
            component = &member;
        else if (key == "asset")
            assetPath = &member;
        else if (key == "template")
            templatePath = &member;
        else
            stray = true;
    }
    const bool hasRef = ref != nullptr;
    // "component" only narrows a "ref", so without one it is treated like an unknown key. The path
    // segment added below makes the message point at the offending key itself.
    if (stray || (component && !hasRef)) {
        for (const JsonMember& m : value.members()) {
            const std::string_view key = m.key;
            const bool known =
                key == "ref" || key == "asset" || key == "template" || (key == "component" && hasRef);
            if (!known) {
                reflect::PathScope scope(*this, std::string(key));
                return FailKey(kReferenceForms);
            }
        }
    }
    // Exactly one form must be present: {} counts 0 and {"ref": ..., "asset": ...} counts 2, and
    // both fail.
    const int forms = int(hasRef) + int(assetPath != nullptr) + int(templatePath != nullptr);
    if (forms != 1)
        return Fail(kReferenceForms);
    if (hasRef)
        return ResolveEntity(*ref, component, isA, typeName, out);

    const bool isAsset = assetPath != nullptr;
    const char* key = isAsset ? "asset" : "template";
    reflect::PathScope scope(*this, key);
    const JsonValue& pathValue = isAsset ? *assetPath : *templatePath;
    if (!pathValue.is_string())
        return Fail(isAsset ? "the content path of a data asset" : "the content path of a template");
    const std::string path = pathValue.get<std::string>();
    // Both kinds of load end as a DataAsset pointer, which lets one error branch and one type
    // check serve them.
    const auto load = [&]() -> Result<DataAsset*> {
        if (isAsset)
            return library_.LoadAsset(path);
        const Result<EntityTemplate*> tmpl = library_.LoadTemplate(path);
        if (!tmpl)
            return tmpl.failure();
        return *tmpl;
    };
    const Result<DataAsset*> loaded = load();
    if (!loaded)
        return Fail(
            fmt::format("{} that loads ({})", isAsset ? "a data asset" : "a template", loaded.error()));
    DataAsset* asset = *loaded;
    // A load that succeeds may still yield the wrong class for this field, so the type is tested
    // before the pointer is handed out.
    if (!isA(*asset))
        return Fail(fmt::format("a {}; that file holds a {}", typeName, TypeNameOf(*asset)));
    out = asset;
    return true;
}

// Without a component name, the entity itself is taken if the field accepts it, else the first of
// its components that does. With a name, the component is chosen by that type and must still suit
// the field.
bool FieldReader::ResolveEntity(const JsonValue& idValue, const JsonValue* component,
                                const std::function<bool(const Object&)>& isA, const std::string& typeName,
                                Object*& out) {
    Entity* entity = nullptr;
    std::string id;
    {
        // Lives in its own block so that the "ref" segment is gone before a later failure adds
        // "component" to the path.
        reflect::PathScope scope(*this, "ref");
        if (!scope_ || !scope_->hasEntities)
            return Fail("no entity reference: a data asset file has no entities");
        if (!idValue.is_string())
            return Fail("an entity id (a string)");
        id = idValue.str();
        entity = FindId(id);
        if (!entity)
            return Fail("the id of an entity in " + scope_->file);
    }

    if (!component) {
        if (isA(*entity)) {
            out = entity;
            return true;
        }
        for (const auto& c : entity->Components()) {
            if (isA(*c)) {
                out = c.get();
                return true;
            }
        }
        reflect::PathScope scope(*this, "ref");
        return Fail(fmt::format("an entity with a {} component", typeName));
    }

    reflect::PathScope scope(*this, "component");
    if (!component->is_string())
        return Fail("a component type name");
    const std::string typeText(component->str());
    Component* found = nullptr;
    // Taken straight from the entity, so this name needs neither a registry entry nor a match in
    // the component list.
    if (typeText == "Transform") {
        found = &entity->GetTransform();
    } else {
        const reflect::ClassInfo* info = reflect::TypeRegistry::Instance().Find(typeText);
        // Asked before the lookup result is judged, so that an ambiguous name gets its own
        // explanation and not the general message below.
        if (const auto ambiguous = reflect::TypeRegistry::Instance().Ambiguity(typeText))
            return Fail(*ambiguous);
        if (!info || !info->isComponent)
            return Fail("a registered component type");
        for (const auto& c : entity->Components()) {
            if (info->cast(c.get())) {
                found = c.get();
                break;
            }
        }
        if (!found)
            return Fail(fmt::format("a component type that entity \"{}\" has", id));
    }
    if (!isA(*found))
        return Fail(fmt::format("a component that is a {}", typeName));
    out = found;
    return true;
}

// Goes through the JSON members in file order and stops at the first failure, leaving earlier
// fields as read. Fields the JSON doesn't mention are not touched, and an empty object succeeds.
bool FieldReader::ReadFields(Object& target, const reflect::ClassInfo& info, const JsonValue& fields) {
    if (!fields.is_object())
        return Fail("an object of fields");
    // The object cast to the level owning the field; fields of one object
    // mostly share a level, so the cast is made once per level.
    const reflect::ClassInfo* castLevel = nullptr;
    void* castSelf = nullptr;
    for (const auto& [key, value] : fields.members()) {
        const reflect::FieldInfo* field = nullptr;
        const reflect::ClassInfo* owner = nullptr;
        // The class first, then its bases; a base is looked up only when the
        // field is not found before it.
        for (const reflect::ClassInfo* level = &info; level; level = level->Base()) {
            // Since the search ends at the first match, a field of a derived class hides one of
            // the same name in a base.
            for (const reflect::FieldInfo& f : level->fields) {
                if (f.name == key) {
                    field = &f;
                    break;
                }
            }
            if (field) {
                owner = level;
                break;
            }
        }
        reflect::PathScope scope(*this, std::string(key));
        if (!field)
            return FailKey(fmt::format("a field of {} ({})", info.name, FieldNames(info)));
        // Two base fields followed by one derived field cost two casts, not three. The owner is
        // non-null here, so the first field always gets its cast.
        if (owner != castLevel) {
            castLevel = owner;
            castSelf = owner->cast ? owner->cast(&target) : nullptr;
        }
        void* self = castSelf;
        if (!self)
            return FailKey(fmt::format("a field of {}; the object is a {}", info.name, TypeNameOf(target)));
        bool read = false;
        // Turns an exception from a field's reader into an ordinary error while the key is still
        // part of the path, so the message names the field.
        try {
            read = field->read(self, value, *this);
        } catch (const std::exception& e) {
            return Fail(fmt::format("a value the field takes ({})", e.what()));
        }
        // A reader may fail without reporting; the general message keeps such a failure from
        // reaching the caller with an empty error.
        if (!read) {
            if (error_.empty())
                Fail("a valid value for " + field->name);
            return false;
        }
    }
    return true;
}

}  // namespace engine::content
