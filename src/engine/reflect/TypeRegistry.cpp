/*
 * Stores one ClassInfo per C++ class and answers lookups by content name and by type; it also
 * holds the JSON helpers for float arrays, colours and registered structs. Add fills the two
 * indexes and sets aside names that several classes claim, and Base, FindMethod and FindField then
 * climb from a class to its bases through the type index. Problems found while adding are kept as
 * records, and Faults joins them with those that need the complete table, so it should be called
 * after registration has ended. The codec helpers report bad content through the LoadContext and
 * return what its Fail returns.
 */
#include "engine/reflect/TypeRegistry.h"

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <fmt/format.h>

#include "engine/reflect/Codec.h"

namespace engine::reflect {

namespace {

// The class as C++ spells it, namespaces included: what a fault must name
// so that two classes of one short name can be told apart.
std::string CppName(std::type_index type) {
    // The demangler allocates its result with malloc, so the text is copied into a std::string
    // before the free. If demangling fails, the raw type name is used, so the result is still
    // usable in a message.
    int status = 0;
    char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && raw) ? raw : type.name();
    std::free(raw);
    return name;
}

// Content writes names as JSON strings and people type them: identifiers,
// optionally qualified with "::" or ".".
bool UsableName(const std::string& name) {
    // The first character must be a letter or '_', so "ui.Panel" passes while "9Slice" and "" do
    // not. The casts to unsigned char matter because the cctype functions are undefined for
    // negative char values.
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
        return false;
    for (const char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != ':' && c != '.')
            return false;
    }
    return true;
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        // The separator goes before each name but the first, and the last one gets " and ": three
        // names give "a, b and c", two give "a and b".
        if (i > 0)
            out += i + 1 == names.size() ? " and " : ", ";
        out += names[i];
    }
    return out;
}

// "a and b both" / "a, b and c all": the subject of "... register it".
std::string AllOf(const std::vector<std::string>& names) {
    return JoinNames(names) + (names.size() == 2 ? " both" : " all");
}

// Sorted, so that what is said does not depend on link order.
std::vector<std::string> CppNames(const std::vector<const ClassInfo*>& classes) {
    std::vector<std::string> out;
    out.reserve(classes.size());
    for (const ClassInfo* c : classes)
        out.push_back(CppName(c->type));
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// A baseType of void means there is no base. The pointer is cached only once found, so a base that
// registers after its derived class is still picked up by a later call. An entry that Add has not
// stored has no registry and looks in the process-wide table.
const ClassInfo* ClassInfo::Base() const {
    if (!base && baseType != std::type_index(typeid(void)))
        base = (registry ? *registry : TypeRegistry::Instance()).Find(baseType);
    return base;
}

// The nearest level wins, so a derived class's method hides a base's of the same name; within one
// level the first declared is returned.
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
    // Being local to the function, the table is built on first use, so static initialisers in
    // other source files can register whatever order they run in.
    static TypeRegistry registry;
    return registry;
}

ClassInfo* TypeRegistry::Add(ClassInfo info) {
    if (auto it = byType_.find(info.type); it != byType_.end()) {
        // The same class again (the macro reached from a header, say). Under
        // the same name that is harmless; under another, content written
        // with the later name would not load, so it is a fault.
        if (it->second->name != info.name) {
            const std::string cpp = CppName(info.type);
            addFaults_.push_back(
                {RegistrationFault::Kind::RenamedClass,
                 info.name,
                 {cpp},
                 fmt::format("{} registers twice, as '{}' and as '{}'; content can name it only '{}': "
                             "register it once",
                             cpp, it->second->name, info.name, it->second->name)});
        }
        return nullptr;
    }
    // An unusable name is recorded but does not stop the registration: the class is still stored
    // and can be found by type, for instance as a base.
    if (!UsableName(info.name)) {
        const std::string cpp = CppName(info.type);
        addFaults_.push_back({RegistrationFault::Kind::UnusableName,
                              info.name,
                              {cpp},
                              fmt::format("{} registers under '{}', which content cannot name: use letters, "
                                          "digits and '_', qualified with '::' or '.'",
                                          cpp, info.name)});
    }
    // From here info has been moved from, so the name and type are read through raw. Holding each
    // entry by unique_ptr keeps its address fixed while classes_ grows, which the indexes, the
    // cached bases and the returned pointer depend on.
    auto owned = std::make_unique<ClassInfo>(std::move(info));
    ClassInfo* raw = owned.get();
    raw->registry = this;
    classes_.push_back(std::move(owned));
    byType_[raw->type] = raw;
    // emplace leaves an existing entry alone, so named is either the new entry or the one an
    // earlier class made.
    auto [named, fresh] = byName_.emplace(raw->name, raw);
    if (!fresh) {
        // Resolving to whichever registered first would make the class a
        // scene gets depend on link order; resolve to none and say why.
        std::vector<const ClassInfo*>& claimants = contested_[raw->name];
        // Only the second claimant finds the list empty, and it must save the first one before the
        // name is set to null below. A third finds the list filled and adds just itself; otherwise
        // that null would be pushed as a claimant.
        if (claimants.empty())
            claimants.push_back(named->second);
        claimants.push_back(raw);
        named->second = nullptr;
    }
    return raw;
}

// An unknown name and a contested one both give null here; Ambiguity tells them apart.
const ClassInfo* TypeRegistry::Find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

std::optional<std::string> TypeRegistry::Ambiguity(const std::string& name) const {
    auto it = contested_.find(name);
    if (it == contested_.end())
        return std::nullopt;
    return fmt::format("a type name that names one class; '{}' is ambiguous: {} register it", name,
                       AllOf(CppNames(it->second)));
}

// Contested names do not affect this index, so a class whose content name resolves to nothing can
// still be found as a base.
const ClassInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const ClassInfo* TypeRegistry::ClassOf(const Object& object) const {
    return Find(typeid(object));
}

// Entries come in registration order, contested ones included. The registry keeps ownership, so
// the pointers are valid only as long as it lives.
std::vector<const ClassInfo*> TypeRegistry::All() const {
    std::vector<const ClassInfo*> out;
    out.reserve(classes_.size());
    for (const auto& c : classes_)
        out.push_back(c.get());
    return out;
}

std::vector<RegistrationFault> TypeRegistry::Faults() const {
    // Works on a copy and rebuilds the remaining faults on each call, so repeated calls do not
    // pile up duplicates.
    std::vector<RegistrationFault> faults = addFaults_;
    for (const auto& [name, claimants] : contested_) {
        std::vector<std::string> classes = CppNames(claimants);
        // The message is formatted before classes is moved into the fault, since it reads the same
        // list.
        std::string message = fmt::format(
            "{} register the content name '{}', so it names none of them: register each "
            "under a qualified name (LIMBER_REFLECT_CLASS_AS)",
            AllOf(classes), name);
        faults.push_back(
            {RegistrationFault::Kind::DuplicateName, name, std::move(classes), std::move(message)});
    }
    for (const auto& c : classes_) {
        // baseReflects limits this to bases with a level of their own; one without a Reflect may
        // stay unregistered.
        if (c->baseReflects && !Find(c->baseType)) {
            const std::string cpp = CppName(c->type);
            const std::string base = CppName(c->baseType);
            faults.push_back(
                {RegistrationFault::Kind::UnregisteredBase,
                 c->name,
                 {cpp, base},
                 fmt::format("{} registers {} as its base, which describes itself (Reflect) but "
                             "never registers: the fields, marks and handlers of that level would "
                             "be skipped; register {} too",
                             cpp, base, base)});
        }
        // A repeat is reported by the class whose own level holds the later
        // copy, so a base's fault is not repeated for every derived class.
        for (size_t i = 0; i < c->fields.size(); ++i) {
            const std::string& field = c->fields[i].name;
            const ClassInfo* earlier = nullptr;
            // Only fields before i are compared, so a pair is reported once, at its later copy; a
            // name used three times in one class gives two faults. Bases are searched only if the
            // class's own level has no match, and the nearest base that has the name is the one
            // reported.
            for (size_t j = 0; j < i && !earlier; ++j) {
                if (c->fields[j].name == field)
                    earlier = c.get();
            }
            for (const ClassInfo* b = c->Base(); b && !earlier; b = b->Base()) {
                for (const FieldInfo& f : b->fields) {
                    if (f.name == field)
                        earlier = b;
                }
            }
            if (!earlier)
                continue;
            const std::string cpp = CppName(c->type);
            const std::string other = CppName(earlier->type);
            faults.push_back(
                {RegistrationFault::Kind::DuplicateField, c->name,
                 earlier == c.get() ? std::vector{cpp} : std::vector{cpp, other},
                 earlier == c.get()
                     ? fmt::format("{} registers the field '{}' twice; content would fill only one", cpp,
                                   field)
                     : fmt::format("{} registers the field '{}', which its base {} registers too; content "
                                   "would fill only one",
                                   cpp, field, other)});
        }
    }
    return faults;
}

// --- codec helpers ----------------------------------------------------------

bool ReadFloats(const JsonValue& j, float* out, int count, LoadContext& ctx, const char* expected) {
    // The length must match count exactly. Elements are stored as they are checked, so [1, 2, "x"]
    // with count 3 has already set out[0] and out[1] when it fails.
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
    // Starting from an explicit array makes a count of 0 write [] and not null.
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
    // -1 lies outside 0..15, so a caller can tell a bad character from the digit 0.
    return -1;
}
}  // namespace

bool ReadColor(const JsonValue& j, Color& out, LoadContext& ctx) {
    constexpr const char* expected =
        "a colour: [r, g, b], [r, g, b, a] in 0..1, or \"#rrggbb\" / \"#rrggbbaa\"";
    if (j.is_string()) {
        const std::string_view s = j.str();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
            return ctx.Fail(expected);
        float channels[4] = {1, 1, 1, 1};
        // Each channel takes two digits after the '#'. "#ff8000" has three pairs: ff gives 1, 80
        // gives 128/255, about 0.502, and 00 gives 0, while alpha keeps its initial 1. Channels
        // are gathered locally, so out is untouched when a digit is bad.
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

// Gives null both for an unregistered type and for a registered class that is not a struct. It
// looks only in the process-wide table.
const ClassInfo* StructInfo(const std::type_info& type) {
    const ClassInfo* info = TypeRegistry::Instance().Find(type);
    return info && info->isStruct ? info : nullptr;
}

bool ReadStruct(const ClassInfo& info, void* self, const JsonValue& j, LoadContext& ctx) {
    if (!j.is_object())
        return ctx.Fail("an object with the fields of " + info.name);
    for (const FieldInfo& f : info.fields) {
        const JsonValue* value = j.find(f.name);
        if (!value)
            continue;  // absent fields keep their defaults
        PathScope scope(ctx, f.name);
        if (!f.read(self, *value, ctx))
            return false;
    }
    // Keys that match no field are errors, so a misspelt name is reported instead of silently
    // leaving its default. This runs after the known fields are read, so self may already be
    // changed when it fails.
    for (const auto& [key, value] : j.members()) {
        bool known = false;
        for (const FieldInfo& f : info.fields)
            known = known || f.name == key;
        if (!known) {
            PathScope scope(ctx, std::string(key));
            return ctx.Fail("a field of " + info.name);
        }
    }
    return true;
}

Json WriteStruct(const ClassInfo& info, const void* self, SaveContext& ctx) {
    // An explicit object makes a struct with no fields write {} and not null. Each field is
    // written even when it holds its default, and nlohmann::json orders the keys by name, not by
    // declaration.
    Json out = Json::object();
    for (const FieldInfo& f : info.fields)
        out[f.name] = f.write(self, ctx);
    return out;
}

}  // namespace engine::reflect
