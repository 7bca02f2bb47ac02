#pragma once
// One registration table per class: serialised fields, injection marks,
// handler marks, callable methods and inspector buttons, in declaration
// order. The content loader, the framework's container, button wiring and
// the editor all read this table; nothing is described twice.
//
//   class Mover : public Behaviour { float _speed = 1; Ref<Rigidbody> _body; ... };
//   LIMBER_REFLECT_CLASS(Mover, engine::Behaviour);
//   void Mover::Reflect(engine::reflect::Registrar<Mover>& r) {
//       r.Field("_speed", &Mover::_speed);
//       r.Get("_body", &Mover::_body);
//       r.Method("Push", &Mover::Push);
//   }
//
// (Reflect.h says how a class declares and registers itself.)
//
// Registration runs from static initialisers; executables link every module
// whole so none is dropped. Nothing may be logged there (no sink exists yet),
// so what registration gets wrong is kept as a fault (Faults()) that the host
// reads and refuses to start on.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"
#include "engine/reflect/JsonDocument.h"

namespace engine::reflect {

// Json is what the engine writes; content is read as JsonValue (JsonDocument.h).
using Json = nlohmann::json;
class LoadContext;
class SaveContext;

// Shape of a marked or serialised member: one object, an array
// (std::vector) or a generic list (reflect::List, see Codec.h).
enum class Shape { Single, Array, List };

enum class FieldKind {
    Bool,
    Int,
    Float,
    Double,
    String,
    Vec2,
    Vec3,
    Vec4,
    Quat,
    Color,
    Enum,
    ObjectRef,  // entity, component or data asset
    Struct,     // a registered plain struct
    Sequence,   // std::vector / List of one of the above
    Custom
};

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Custom;
    FieldKind elementKind = FieldKind::Custom;  // for sequences
    const std::type_info* valueType = nullptr;  // declared type (element type for sequences)
    // An enum's content names and values (Enum fields whose type names
    // them), for pickers; null otherwise.
    const std::vector<std::pair<std::string, int>>* enumNames = nullptr;
    // `self` points at the registering class (ClassInfo::cast gives it).
    // read returns false after reporting through the context.
    std::function<bool(void* self, const JsonValue& value, LoadContext& ctx)> read;
    std::function<Json(const void* self, SaveContext& ctx)> write;
};

enum class MarkKind { In, Get, GetChild, Find };

struct MarkInfo {
    std::string field;
    MarkKind kind = MarkKind::In;
    Shape shape = Shape::Single;
    // The field's declared type; for arrays and lists the element type.
    const std::type_info* declaredType = nullptr;
    // "Of the declared type or derived", interfaces included.
    std::function<bool(const Object&)> isA;
    std::function<void(void* self, Object* value)> assign;                          // Single
    std::function<void(void* self, const std::vector<Object*>& values)> assignAll;  // Array
    // Shortcuts for a value whose class is exactly the declared type (what
    // `In` matches), without the checked cast, for members declared with an
    // Object class. A member's place in an object is fixed by the object's
    // concrete class, so a reader asks refOf / fieldOf once per class and
    // fills every further object of it through the plain functions: filling
    // thousands of components then calls no std::function per field.
    // A Ref member: its untyped state in `self` (as for assign), and what
    // it holds for such a value (engine::RefBinder binds it).
    std::function<RefState*(void* self)> refOf;
    void* (*asHeld)(Object* value) = nullptr;
    // A pointer member: where it lies in `self`, and storing such a value
    // into it.
    std::function<void*(void* self)> fieldOf;
    void (*storeExact)(void* field, Object* value) = nullptr;
};

struct HandlerInfo {
    std::string method;
    const std::type_info* signalType = nullptr;
    const struct ClassInfo* owner = nullptr;
    // `signal` points at a value of signalType; the handler receives its own copy.
    std::function<void(Object* self, const void* signal)> invoke;
    // The same for `self` already cast to the owner class (owner->cast), so
    // that a dispatcher calling one target many times casts it once.
    std::function<void(void* self, const void* signal)> invokeOn;
};

struct MethodInfo {
    std::string name;
    // Argument kind for wiring: none, or one bool/int/float/string/object.
    enum class Arg { None, Bool, Int, Float, String, Object } arg = Arg::None;
    std::function<void(Object* self, const Json& argument, Object* objectArgument)> invoke;
};

struct ButtonInfo {
    std::string label;
    std::function<void(Object* self)> invoke;
};

class TypeRegistry;

struct ClassInfo {
    std::string name;  // the content name: what scenes and assets write as "type"
    std::type_index type = typeid(void);
    mutable const ClassInfo* base = nullptr;  // resolved lazily from baseType
    std::type_index baseType = typeid(void);
    // The base declares a Reflect of its own, so it has a level to walk and
    // must register; bases without one (Behaviour) need not.
    bool baseReflects = false;
    const TypeRegistry* registry = nullptr;  // the table holding this class (set by Add); bases resolve there
    bool isComponent = false;
    bool isAbstract = false;
    bool isStruct = false;
    std::function<std::unique_ptr<Object>()> create;  // null when abstract or a struct
    std::function<void*(Object*)> cast;               // Object* -> registering class, as void*
    std::function<std::shared_ptr<void>()> createStruct;

    std::vector<FieldInfo> fields;
    std::vector<MarkInfo> marks;
    std::vector<HandlerInfo> handlers;
    std::vector<MethodInfo> methods;
    std::vector<ButtonInfo> buttons;
    // For a data-asset class: the editor's asset-menu entry that makes a new
    // asset of it ("Configs/MovingPointPresets") and the file name a new one
    // gets ("MovingPointPresets"). Empty: no entry.
    std::string assetMenu;
    std::string defaultAssetName;
    // Interfaces the class is bound under for `In` marks (Registrar::BindAs).
    std::vector<const std::type_info*> boundAs;
    // Facts a registered base keeps about each class registered below it,
    // as bits the base defines (which of its hooks the class leaves at the
    // default, say): set at registration by the base's static member
    // template DescribeDerived<T>(ClassInfo&), found through the class. 0
    // when no base has one.
    uint32_t derivedTraits = 0;

    const ClassInfo* Base() const;
    // Walks this class, then each base up the chain.
    template <typename F>
    void ForEachLevel(F&& f) const {
        for (const ClassInfo* c = this; c; c = c->Base())
            f(*c);
    }
    const MethodInfo* FindMethod(const std::string& method) const;
    const FieldInfo* FindField(const std::string& field) const;
};

// Something registration got wrong. Every fault is a build that would load
// the wrong class, or skip part of one, from content; the host refuses to
// start on any.
struct RegistrationFault {
    enum class Kind {
        DuplicateName,     // several classes register one content name; it resolves to none of them
        RenamedClass,      // one class registers again under another name; the later name is ignored
        UnusableName,      // a content name no scene can spell (empty, spaces, template arguments)
        UnregisteredBase,  // the base given, which has a Reflect, never registers; its level would be skipped
        DuplicateField,    // two serialised fields of one class or its bases share a name
    };
    Kind kind = Kind::DuplicateName;
    std::string name;  // the content name concerned
    // The C++ classes involved, fully qualified and demangled: the class at
    // fault first, then the other (its base, or the class it repeats a
    // field of); the claimants of a contested name in alphabetical order.
    std::vector<std::string> classes;
    std::string message;  // one sentence that names all of them
};

class TypeRegistry {
  public:
    // The table of the process, filled by the registration macros. Tests
    // may build their own instances; classes resolve their bases in the
    // instance that holds them.
    static TypeRegistry& Instance();

    TypeRegistry() = default;
    TypeRegistry(const TypeRegistry&) = delete;
    TypeRegistry& operator=(const TypeRegistry&) = delete;

    // Stores a class and returns its entry for the registrar to fill, or
    // null when the class is already registered (its entries are already
    // there and must not be added twice). Never logs: it runs from static
    // initialisers; problems become faults.
    ClassInfo* Add(ClassInfo info);
    // The class content names `name`; null when no class, or several, register it.
    const ClassInfo* Find(const std::string& name) const;
    // For a name several classes register, why Find gave none, phrased as
    // what a content error expected: the name is ambiguous and who claims it.
    std::optional<std::string> Ambiguity(const std::string& name) const;
    const ClassInfo* Find(const std::type_info& type) const { return Find(std::type_index(type)); }
    const ClassInfo* Find(std::type_index type) const;
    // The most derived registered class of `object` (its dynamic type, or
    // the nearest registered base when the dynamic type is unregistered).
    const ClassInfo* ClassOf(const Object& object) const;
    std::vector<const ClassInfo*> All() const;

    // Every fault of the registrations so far: those found while adding,
    // then those only the whole table shows (contested names, missing
    // bases, repeated fields). Valid once static initialisation is over;
    // empty for a sound build.
    std::vector<RegistrationFault> Faults() const;

  private:
    std::vector<std::unique_ptr<ClassInfo>> classes_;
    // A contested name maps to null, so Find costs one lookup either way.
    std::unordered_map<std::string, ClassInfo*> byName_;
    std::unordered_map<std::type_index, ClassInfo*> byType_;
    std::map<std::string, std::vector<const ClassInfo*>> contested_;  // name -> claimants, in order
    std::vector<RegistrationFault> addFaults_;
};

}  // namespace engine::reflect
