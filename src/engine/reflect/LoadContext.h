#pragma once
// What field codecs need from the content loader: error reporting with the
// JSON path, and resolution of references to entities, components, data
// assets and templates. The content module implements both sides.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"
#include "engine/reflect/JsonDocument.h"

namespace engine::reflect {

class LoadContext {
  public:
    virtual ~LoadContext() = default;

    // Records "<file>: <json path>: expected <expected>" and returns false.
    virtual bool Fail(const std::string& expected) = 0;
    // JSON path segments, pushed while descending into fields and elements.
    virtual void PushPath(const std::string& segment) = 0;
    virtual void PopPath() = 0;

    // Resolves {"ref": id}, {"ref": id, "component": "Type"}, {"asset": path},
    // {"template": path} or null. `isA` tells whether a candidate fits the
    // field; `typeName` is used in messages. Returns false (reported) when
    // the JSON is malformed or names something missing or of the wrong type;
    // null JSON gives true with `out` null.
    virtual bool ResolveObject(const JsonValue& value, const std::function<bool(const Object&)>& isA,
                               const std::string& typeName, Object*& out) = 0;
};

class SaveContext {
  public:
    virtual ~SaveContext() = default;
    // The JSON reference for an object (null for none).
    virtual nlohmann::json RefTo(const Object* object) = 0;
};

class PathScope {
  public:
    PathScope(LoadContext& ctx, const std::string& segment) : ctx_(ctx) { ctx_.PushPath(segment); }
    ~PathScope() { ctx_.PopPath(); }
    PathScope(const PathScope&) = delete;
    PathScope& operator=(const PathScope&) = delete;

  private:
    LoadContext& ctx_;
};

}  // namespace engine::reflect
