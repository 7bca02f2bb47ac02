#pragma once
// Building a class's registration table. A class declares
//
//   static void Reflect(engine::reflect::Registrar<Mover>& r);
//
// (a member, so it reaches protected and private members), defines it in its
// .cpp and registers once there:
//
//   LIMBER_REFLECT_CLASS(Mover, engine::Behaviour);
//   void Mover::Reflect(engine::reflect::Registrar<Mover>& r) {
//       r.Field("_speed", &Mover::_speed);
//       r.In("_bus", &Mover::_bus);
//       r.Sub("OnJump", &Mover::OnJump);
//       r.BindAs<IMover>();
//   }
//
// Calls add entries in declaration order.
//
// Content names. A scene's "type" names a class by its content name, which
// must be unique across the build. LIMBER_REFLECT_CLASS uses the class token
// as written ("Mover"). Where two modules each have a class of one short
// name, each registers under its name qualified with its namespace, the C++
// spelling, given explicitly so it does not depend on how the token is
// written or where the macro stands:
//
//   namespace rope_v2 {
//   LIMBER_REFLECT_CLASS_AS(LevelController, framework::InjectedMono, "rope_v2::LevelController");
//   }
//
// and content writes {"type": "rope_v2::LevelController"}. LIMBER_REFLECT_STRUCT_AS
// does the same for structs. A name two classes claim resolves to neither
// (a load naming it fails, saying it is ambiguous and who claims it) and is
// a registration fault: the host refuses to start on any fault, listing
// each (TypeRegistry::Faults), since nothing can be logged from the static
// initialisers where registration runs.
#include <type_traits>

#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/reflect/Codec.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine::reflect {

template <typename M>
struct MarkTraits {
    static constexpr bool supported = false;
};
template <typename E>
struct MarkTraits<E*> {
    static constexpr bool supported = std::is_base_of_v<Object, E> || std::is_polymorphic_v<E>;
    static constexpr Shape shape = Shape::Single;
    using Element = E;
};
template <typename E>
struct MarkTraits<Ref<E>> {
    static constexpr bool supported = true;
    static constexpr Shape shape = Shape::Single;
    using Element = E;
};
template <typename P>
struct MarkTraits<std::vector<P>> {
    static constexpr bool supported = MarkTraits<P>::supported;
    static constexpr Shape shape = Shape::Array;
    using Element = typename MarkTraits<P>::Element;
};
template <typename P>
struct MarkTraits<List<P>> {
    static constexpr bool supported = MarkTraits<P>::supported;
    static constexpr Shape shape = Shape::List;
    using Element = typename MarkTraits<P>::Element;
};

template <typename P>
P FromObject(Object* o) {
    if constexpr (std::is_pointer_v<P>) {
        return o ? dynamic_cast<P>(o) : nullptr;
    } else {
        using E = typename MarkTraits<P>::Element;
        return P(o ? dynamic_cast<E*>(o) : nullptr);
    }
}

template <typename T>
class Registrar {
  public:
    explicit Registrar(ClassInfo& info) : info_(info) {}

    template <typename M, typename C>
    Registrar& Field(const char* name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the member must belong to the class or a base");
        FieldInfo f;
        f.name = name;
        f.kind = Codec<M>::kind;
        f.elementKind = ElementKind<M>::value;
        f.valueType = &typeid(M);
        if constexpr (std::is_enum_v<M>)
            f.enumNames = EnumNames<M>::Get();
        f.read = [member](void* self, const JsonValue& j, LoadContext& ctx) {
            return Codec<M>::Read(j, static_cast<T*>(self)->*member, ctx);
        };
        f.write = [member](const void* self, SaveContext& ctx) {
            return Codec<M>::Write(static_cast<const T*>(self)->*member, ctx);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // Injection marks. The member is a pointer or Ref (one object), a
    // std::vector of them (an array) or a reflect::List (a generic list).
    template <typename M, typename C>
    Registrar& In(const char* name, M C::*member) {
        return Mark(MarkKind::In, name, member);
    }
    template <typename M, typename C>
    Registrar& Get(const char* name, M C::*member) {
        return Mark(MarkKind::Get, name, member);
    }
    template <typename M, typename C>
    Registrar& GetChild(const char* name, M C::*member) {
        return Mark(MarkKind::GetChild, name, member);
    }
    template <typename M, typename C>
    Registrar& Find(const char* name, M C::*member) {
        return Mark(MarkKind::Find, name, member);
    }

    // Binds the class under an interface (or base) it implements: an `In`
    // mark declared as I, which no object of exactly class I fills, is filled
    // by the one object whose class, or a registered base of it, is bound
    // under I. Binding is the class's choice: implementing I alone binds
    // nothing.
    template <typename I>
    Registrar& BindAs() {
        static_assert(std::is_base_of_v<I, T> && !std::is_same_v<I, T>,
                      "a class is bound under an interface or base it implements");
        info_.boundAs.push_back(&typeid(I));
        return *this;
    }

    // A handler for signals of type S; it receives its own copy.
    template <typename S, typename C>
    Registrar& Sub(const char* name, void (C::*method)(S)) {
        using Signal = std::remove_cvref_t<S>;
        HandlerInfo h;
        h.method = name;
        h.signalType = &typeid(Signal);
        h.owner = &info_;
        h.invoke = [method](Object* self, const void* signal) {
            if (auto* target = dynamic_cast<T*>(self)) {
                Signal copy = *static_cast<const Signal*>(signal);
                (target->*method)(copy);
            }
        };
        h.invokeOn = [method](void* self, const void* signal) {
            Signal copy = *static_cast<const Signal*>(signal);
            (static_cast<T*>(self)->*method)(copy);
        };
        info_.handlers.push_back(std::move(h));
        return *this;
    }

    // Methods content can wire to buttons and timelines.
    template <typename C>
    Registrar& Method(const char* name, void (C::*method)()) {
        MethodInfo m;
        m.name = name;
        m.invoke = [method](Object* self, const Json&, Object*) {
            if (auto* target = dynamic_cast<T*>(self))
                (target->*method)();
        };
        info_.methods.push_back(std::move(m));
        return *this;
    }
    template <typename A, typename C>
    Registrar& Method(const char* name, void (C::*method)(A)) {
        using Arg = std::remove_cvref_t<A>;
        MethodInfo m;
        m.name = name;
        if constexpr (std::is_same_v<Arg, bool>) {
            m.arg = MethodInfo::Arg::Bool;
        } else if constexpr (std::is_integral_v<Arg>) {
            m.arg = MethodInfo::Arg::Int;
        } else if constexpr (std::is_floating_point_v<Arg>) {
            m.arg = MethodInfo::Arg::Float;
        } else if constexpr (std::is_same_v<Arg, std::string>) {
            m.arg = MethodInfo::Arg::String;
        } else {
            static_assert(std::is_pointer_v<Arg>,
                          "wired methods take nothing, a bool, number, string or object");
            m.arg = MethodInfo::Arg::Object;
        }
        m.invoke = [method](Object* self, const Json& j, Object* object) {
            auto* target = dynamic_cast<T*>(self);
            if (!target)
                return;
            if constexpr (std::is_pointer_v<Arg>) {
                (target->*method)(object ? dynamic_cast<Arg>(object) : nullptr);
            } else {
                (target->*method)(j.is_null() ? Arg{} : j.get<Arg>());
            }
        };
        info_.methods.push_back(std::move(m));
        return *this;
    }

    // Buttons the editor shows in the inspector.
    template <typename C>
    Registrar& Button(const char* label, void (C::*method)()) {
        ButtonInfo b;
        b.label = label;
        b.invoke = [method](Object* self) {
            if (auto* target = dynamic_cast<T*>(self))
                (target->*method)();
        };
        info_.buttons.push_back(std::move(b));
        return *this;
    }

    // The editor's asset-menu entry for a data-asset class, and the name a
    // new asset gets (the file "<name>.json"; the editor numbers repeats).
    Registrar& AssetMenu(const char* entry, const char* defaultName) {
        static_assert(!std::is_base_of_v<Component, T>,
                      "asset-menu entries make data assets, not components");
        info_.assetMenu = entry;
        info_.defaultAssetName = defaultName;
        return *this;
    }

  private:
    template <typename M, typename C>
    Registrar& Mark(MarkKind kind, const char* name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the member must belong to the class or a base");
        static_assert(MarkTraits<M>::supported,
                      "marked members are pointers, Refs, vectors or Lists of them");
        using E = typename MarkTraits<M>::Element;
        MarkInfo mk;
        mk.field = name;
        mk.kind = kind;
        mk.shape = MarkTraits<M>::shape;
        mk.declaredType = &typeid(E);
        mk.isA = [](const Object& o) { return dynamic_cast<const E*>(&o) != nullptr; };
        if constexpr (MarkTraits<M>::shape == Shape::Single) {
            mk.assign = [member](void* self, Object* value) {
                static_cast<T*>(self)->*member = FromObject<M>(value);
            };
            if constexpr (std::is_base_of_v<Object, E>) {
                if constexpr (std::is_pointer_v<M>) {
                    mk.fieldOf = [member](void* self) -> void* { return &(static_cast<T*>(self)->*member); };
                    mk.storeExact = [](void* field, Object* value) {
                        *static_cast<M*>(field) = static_cast<E*>(value);
                    };
                } else {
                    mk.refOf = [member](void* self) -> RefState* {
                        return &(static_cast<T*>(self)->*member);
                    };
                    mk.asHeld = [](Object* value) -> void* {
                        return const_cast<void*>(static_cast<const void*>(static_cast<E*>(value)));
                    };
                }
            }
        } else {
            using P = typename M::value_type;
            mk.assignAll = [member](void* self, const std::vector<Object*>& values) {
                M out;
                for (Object* o : values)
                    out.push_back(FromObject<P>(o));
                static_cast<T*>(self)->*member = std::move(out);
            };
        }
        info_.marks.push_back(std::move(mk));
        return *this;
    }

    ClassInfo& info_;
};

template <typename T>
concept HasReflect = requires(Registrar<T>& r) {
    T::Reflect(r);
};

// `registry` is the process's table but for tests that build their own.
template <typename T, typename Base>
bool RegisterClass(const char* name, TypeRegistry& registry = TypeRegistry::Instance()) {
    static_assert(!std::is_same_v<T, Base>, "a class cannot be its own registered base");
    static_assert(std::is_void_v<Base> || std::is_base_of_v<Base, T>,
                  "the registered base must be a base class of the class (or void)");
    ClassInfo info;
    info.name = name;
    info.type = typeid(T);
    info.baseType = typeid(Base);
    if constexpr (!std::is_void_v<Base>)
        info.baseReflects = HasReflect<Base>;
    info.isComponent = std::is_base_of_v<Component, T>;
    info.isAbstract = std::is_abstract_v<T>;
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        info.create = [] {
            auto made = std::make_unique<T>();
            if constexpr (std::is_base_of_v<Behaviour, T>)
                made->template DeclareFrameMessagesOf<T>();
            return std::unique_ptr<Object>(std::move(made));
        };
    }
    info.cast = [](Object* o) -> void* { return o ? static_cast<void*>(dynamic_cast<T*>(o)) : nullptr; };
    ClassInfo* stored = registry.Add(std::move(info));
    if constexpr (HasReflect<T>) {
        if (stored) {
            Registrar<T> r(*stored);
            T::Reflect(r);
        }
    }
    if constexpr (requires(ClassInfo & described) { T::template DescribeDerived<T>(described); }) {
        if (stored)
            T::template DescribeDerived<T>(*stored);
    }
    return true;
}

template <typename T>
bool RegisterStruct(const char* name, TypeRegistry& registry = TypeRegistry::Instance()) {
    ClassInfo info;
    info.name = name;
    info.type = typeid(T);
    info.isStruct = true;
    info.createStruct = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
    ClassInfo* stored = registry.Add(std::move(info));
    if constexpr (HasReflect<T>) {
        if (stored) {
            Registrar<T> r(*stored);
            T::Reflect(r);
        }
    }
    return true;
}

}  // namespace engine::reflect

#define LIMBER_REFLECT_CONCAT_INNER(a, b) a##b
#define LIMBER_REFLECT_CONCAT(a, b) LIMBER_REFLECT_CONCAT_INNER(a, b)
// Registers a component or data-asset class (Base: its nearest registered
// base, or void) under the class token as content name.
#define LIMBER_REFLECT_CLASS(Class, Base) LIMBER_REFLECT_CLASS_AS(Class, Base, #Class)
// The same under an explicit content name (a string literal), for a class
// whose short name another module uses too.
#define LIMBER_REFLECT_CLASS_AS(Class, Base, Name)                                         \
    [[maybe_unused]] static const bool LIMBER_REFLECT_CONCAT(limberReflected_, __LINE__) = \
        ::engine::reflect::RegisterClass<Class, Base>(Name)
// Registers a plain struct serialised inside fields.
#define LIMBER_REFLECT_STRUCT(Struct) LIMBER_REFLECT_STRUCT_AS(Struct, #Struct)
#define LIMBER_REFLECT_STRUCT_AS(Struct, Name)                                             \
    [[maybe_unused]] static const bool LIMBER_REFLECT_CONCAT(limberReflected_, __LINE__) = \
        ::engine::reflect::RegisterStruct<Struct>(Name)
