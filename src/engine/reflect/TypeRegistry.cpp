#include "engine/reflect/TypeRegistry.h"

#include "engine/core/Log.h"
#include "engine/reflect/Codec.h"

namespace engine::reflect {

const ClassInfo* ClassInfo::Base() const {
    if (!base && baseType != std::type_index(typeid(void)))
        base = TypeRegistry::Instance().Find(baseType);
    return base;
}

const MethodInfo* ClassInfo::FindMethod(const std::string& method) const {
    for (const ClassInfo* c = this; c; c = c->Base()) {
        for (const MethodInfo& m : c->methods) {
            if (m.name == method)
                return &m;
        }
    }
    return nullptr;
}

const FieldInfo* ClassInfo::FindField(const std::string& field) const {
    for (const ClassInfo* c = this; c; c = c->Base()) {
        for (const FieldInfo& f : c->fields) {
            if (f.name == field)
                return &f;
        }
    }
    return nullptr;
}

TypeRegistry& TypeRegistry::Instance() {
    static TypeRegistry registry;
    return registry;
}

ClassInfo& TypeRegistry::Add(ClassInfo info) {
    if (auto it = byType_.find(info.type); it != byType_.end()) {
        // Registered twice (a header included the macro): keep the first.
        return *it->second;
    }
    auto owned = std::make_unique<ClassInfo>(std::move(info));
    ClassInfo* raw = owned.get();
    classes_.push_back(std::move(owned));
    byType_[raw->type] = raw;
    if (!byName_.emplace(raw->name, raw).second) {
        Log::Error("Two classes register the content name '{}'; qualify one with its namespace", raw->name);
    }
    return *raw;
}

const ClassInfo* TypeRegistry::Find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const ClassInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const ClassInfo* TypeRegistry::ClassOf(const Object& object) const {
    return Find(typeid(object));
}

std::vector<const ClassInfo*> TypeRegistry::All() const {
    std::vector<const ClassInfo*> out;
    out.reserve(classes_.size());
    for (const auto& c : classes_)
        out.push_back(c.get());
    return out;
}

// --- codec helpers ----------------------------------------------------------

bool ReadFloats(const Json& j, float* out, int count, LoadContext& ctx, const char* expected) {
    if (!j.is_array() || static_cast<int>(j.size()) != count)
        return ctx.Fail(expected);
    for (int i = 0; i < count; ++i) {
        if (!j[static_cast<size_t>(i)].is_number())
            return ctx.Fail(expected);
        out[i] = j[static_cast<size_t>(i)].get<float>();
    }
    return true;
}

Json WriteFloats(const float* values, int count) {
    Json out = Json::array();
    for (int i = 0; i < count; ++i)
        out.push_back(values[i]);
    return out;
}

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
}  // namespace

bool ReadColor(const Json& j, Color& out, LoadContext& ctx) {
    constexpr const char* expected =
        "a colour: [r, g, b], [r, g, b, a] in 0..1, or \"#rrggbb\" / \"#rrggbbaa\"";
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
            return ctx.Fail(expected);
        float channels[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < (s.size() - 1) / 2; ++i) {
            const int hi = HexDigit(s[1 + 2 * i]);
            const int lo = HexDigit(s[2 + 2 * i]);
            if (hi < 0 || lo < 0)
                return ctx.Fail(expected);
            channels[i] = static_cast<float>(hi * 16 + lo) / 255.f;
        }
        out = Color(channels[0], channels[1], channels[2], channels[3]);
        return true;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        return ctx.Fail(expected);
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number())
            return ctx.Fail(expected);
        c[i] = j[i].get<float>();
    }
    out = Color(c[0], c[1], c[2], c[3]);
    return true;
}

const ClassInfo* StructInfo(const std::type_info& type) {
    const ClassInfo* info = TypeRegistry::Instance().Find(type);
    return info && info->isStruct ? info : nullptr;
}

bool ReadStruct(const ClassInfo& info, void* self, const Json& j, LoadContext& ctx) {
    if (!j.is_object())
        return ctx.Fail("an object with the fields of " + info.name);
    for (const FieldInfo& f : info.fields) {
        auto it = j.find(f.name);
        if (it == j.end())
            continue;  // absent fields keep their defaults
        PathScope scope(ctx, f.name);
        if (!f.read(self, *it, ctx))
            return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const FieldInfo& f : info.fields)
            known = known || f.name == it.key();
        if (!known) {
            PathScope scope(ctx, it.key());
            return ctx.Fail("a field of " + info.name);
        }
    }
    return true;
}

Json WriteStruct(const ClassInfo& info, const void* self, SaveContext& ctx) {
    Json out = Json::object();
    for (const FieldInfo& f : info.fields)
        out[f.name] = f.write(self, ctx);
    return out;
}

}  // namespace engine::reflect
