#pragma once
// The loader's side of field reading: error messages with the file and the
// JSON path, and resolution of references ({"ref"}, {"asset"}, {"template"})
// against the ids of the file being read and the content library.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/reflect/LoadContext.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine {
class Entity;
}

namespace engine::content {

class ContentLibrary;

// The ids of one content file. A template copy has a scope of its own, so
// ids never leak between a scene and the templates placed in it.
struct IdScope {
    std::string file;                          // content path, first in every message
    const reflect::JsonValue* root = nullptr;  // the parsed file; JSON paths start here
    std::string placedAt;                      // for template copies: where the placement sits
    bool hasEntities = true;                   // false in data asset files
    std::unordered_map<std::string, Entity*> ids;
};

class FieldReader final : public reflect::LoadContext {
  public:
    // The first error is kept in `error`; later ones are ignored, so the
    // message names the actual fault rather than its consequences.
    FieldReader(ContentLibrary& library, std::string& error) : library_(library), error_(error) {}

    // Where the next reads happen: JSON path segments are relative to
    // `base`, a node inside scope.root (found again only when reporting).
    void SetScope(const IdScope* scope, const reflect::JsonValue* base);
    const IdScope* Scope() const { return scope_; }
    // Segments of the current path, for builders that switch scope and come back.
    std::vector<std::string>& Segments() { return segments_; }

    bool Fail(const std::string& expected) override { return Report(expected, true); }
    // Like Fail, without quoting the value (for unknown or missing keys).
    bool FailKey(const std::string& expected) { return Report(expected, false); }
    void PushPath(const std::string& segment) override { segments_.push_back(segment); }
    void PopPath() override { segments_.pop_back(); }
    bool ResolveObject(const reflect::JsonValue& value, const std::function<bool(const Object&)>& isA,
                       const std::string& typeName, Object*& out) override;

    // Reads every key of `fields` into `target` through the class's table
    // (the class first, then its bases). Unknown keys are errors.
    bool ReadFields(Object& target, const reflect::ClassInfo& info, const reflect::JsonValue& fields);

    bool HasError() const { return !error_.empty(); }
    // "<file>: <json path>" of the current position.
    std::string Where() const;

  private:
    std::string CurrentPath() const;
    bool Report(const std::string& expected, bool quoteValue);
    bool ResolveEntity(const reflect::JsonValue& id, const reflect::JsonValue* component,
                       const std::function<bool(const Object&)>& isA, const std::string& typeName,
                       Object*& out);
    Entity* FindId(const std::string& id) const;

    ContentLibrary& library_;
    std::string& error_;
    const IdScope* scope_ = nullptr;
    const reflect::JsonValue* base_ = nullptr;
    std::vector<std::string> segments_;
};

// "entities", "[2]", "components" -> "entities[2].components"; keys that are
// not plain names are quoted: overrides["Canvas/Image"].
void AppendPathSegment(std::string& path, const std::string& segment);

// The names of the registered fields of `info` and its bases, for messages.
std::string FieldNames(const reflect::ClassInfo& info);

}  // namespace engine::content
