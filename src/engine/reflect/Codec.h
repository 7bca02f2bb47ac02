/*
 * Chooses at compile time, by field type, how a value is read from JSON and written back. A
 * Codec's Read checks the shape of the JSON and returns the result of ctx.Fail on a mismatch; its
 * Write builds the JSON. Sequences call the codec of their element, and registered structs go
 * through ReadStruct and WriteStruct with the ClassInfo found by typeid. Object references are
 * left to the contexts, with the codec supplying only the type test and the final cast.
 */
#pragma once
// JSON codecs for serialised field types. Supported: bool, integers, float,
// double, std::string, Vec2/3/4, Quat (Euler degrees [x, y, z]), Color
// ([r, g, b, a] in 0..1 or "#rrggbb" / "#rrggbbaa"), enums (integers, or
// names when EnumNames is specialised), Ref<T> and T* to Objects,
// std::vector and reflect::List of any of these, and registered structs.
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/reflect/LoadContext.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine::reflect {

// A generic list, distinct from an array (std::vector) for the injection
// marks, which treat the two differently. Otherwise a plain vector.
template <typename T>
struct List : std::vector<T> {
    using std::vector<T>::vector;
};

// Specialise to give an enum readable names in content.
template <typename E>
struct EnumNames {
    // Null means the enum has no names, and its codec then reads and writes integers only.
    static const std::vector<std::pair<std::string, int>>* Get() { return nullptr; }
};

bool ReadColor(const JsonValue& j, Color& out, LoadContext& ctx);
// Callers pass the address of the first component and a count, so the components of the vector
// types must lie next to each other in that order. WriteFloats needs the same, for Color too.
bool ReadFloats(const JsonValue& j, float* out, int count, LoadContext& ctx, const char* expected);
Json WriteFloats(const float* values, int count);
// Reads a registered struct's fields from a JSON object into `self`.
bool ReadStruct(const ClassInfo& info, void* self, const JsonValue& j, LoadContext& ctx);
Json WriteStruct(const ClassInfo& info, const void* self, SaveContext& ctx);
const ClassInfo* StructInfo(const std::type_info& type);

// Left undefined, so a field type that no specialisation matches fails to compile. The second
// parameter is where specialisations put their enable_if condition.
template <typename T, typename = void>
struct Codec;

template <typename T>
inline constexpr bool IsObjectPointer =
    std::is_pointer_v<T>&& std::is_base_of_v<Object, std::remove_pointer_t<T>>;

// Ref<T> is itself a class, so IsPlainStruct needs this test to keep the struct codec from
// matching it as well.
template <typename T>
struct IsRef : std::false_type {};
template <typename T>
struct IsRef<Ref<T>> : std::true_type {
    using Element = T;
};

template <>
struct Codec<bool> {
    static constexpr FieldKind kind = FieldKind::Bool;
    static bool Read(const JsonValue& j, bool& v, LoadContext& ctx) {
        if (!j.is_boolean())
            return ctx.Fail("a boolean");
        v = j.get<bool>();
        return true;
    }
    static Json Write(const bool& v, SaveContext&) { return v; }
};

template <typename T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr FieldKind kind = FieldKind::Int;
    static bool Read(const JsonValue& j, T& v, LoadContext& ctx) {
        if (!j.is_number_integer())
            return ctx.Fail("an integer");
        // Out-of-range values would otherwise wrap silently (300 into a
        // uint8_t field reads as 44, -1 into an unsigned one as its maximum).
        constexpr T lo = std::numeric_limits<T>::min();
        constexpr T hi = std::numeric_limits<T>::max();
        bool fits = false;
        // Numbers held as unsigned are compared as uint64_t, since those above the int64_t maximum
        // would turn negative in the other branch. For a uint8_t field, 300 <= 255 fails here.
        if (j.is_number_unsigned()) {
            fits = j.get<uint64_t>() <= static_cast<uint64_t>(hi);
        } else {
            const int64_t s = j.get<int64_t>();
            if constexpr (std::is_signed_v<T>) {
                fits = s >= static_cast<int64_t>(lo) && s <= static_cast<int64_t>(hi);
            } else {
                // The sign is tested before the cast: -1 as uint64_t is the largest value and
                // would pass for a uint64_t field.
                fits = s >= 0 && static_cast<uint64_t>(s) <= static_cast<uint64_t>(hi);
            }
        }
        // to_string takes a uint8_t bound as an int, so the message reads 0..255 and not two raw
        // characters.
        if (!fits)
            return ctx.Fail("an integer in " + std::to_string(lo) + ".." + std::to_string(hi));
        v = j.get<T>();
        return true;
    }
    static Json Write(const T& v, SaveContext&) { return v; }
};

template <typename T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static constexpr FieldKind kind = std::is_same_v<T, float> ? FieldKind::Float : FieldKind::Double;
    static bool Read(const JsonValue& j, T& v, LoadContext& ctx) {
        if (!j.is_number())
            return ctx.Fail("a number");
        v = j.get<T>();
        return true;
    }
    static Json Write(const T& v, SaveContext&) { return v; }
};

template <>
struct Codec<std::string> {
    static constexpr FieldKind kind = FieldKind::String;
    static bool Read(const JsonValue& j, std::string& v, LoadContext& ctx) {
        if (!j.is_string())
            return ctx.Fail("a string");
        v = j.str();
        return true;
    }
    static Json Write(const std::string& v, SaveContext&) { return v; }
};

template <>
struct Codec<Vec2> {
    static constexpr FieldKind kind = FieldKind::Vec2;
    static bool Read(const JsonValue& j, Vec2& v, LoadContext& ctx) {
        return ReadFloats(j, &v.x, 2, ctx, "[x, y]");
    }
    static Json Write(const Vec2& v, SaveContext&) { return WriteFloats(&v.x, 2); }
};
template <>
struct Codec<Vec3> {
    static constexpr FieldKind kind = FieldKind::Vec3;
    static bool Read(const JsonValue& j, Vec3& v, LoadContext& ctx) {
        return ReadFloats(j, &v.x, 3, ctx, "[x, y, z]");
    }
    static Json Write(const Vec3& v, SaveContext&) { return WriteFloats(&v.x, 3); }
};
template <>
struct Codec<Vec4> {
    static constexpr FieldKind kind = FieldKind::Vec4;
    static bool Read(const JsonValue& j, Vec4& v, LoadContext& ctx) {
        return ReadFloats(j, &v.x, 4, ctx, "[x, y, z, w]");
    }
    static Json Write(const Vec4& v, SaveContext&) { return WriteFloats(&v.x, 4); }
};
template <>
struct Codec<Quat> {
    static constexpr FieldKind kind = FieldKind::Quat;
    static bool Read(const JsonValue& j, Quat& q, LoadContext& ctx) {
        Vec3 e;
        if (!ReadFloats(j, &e.x, 3, ctx, "Euler angles [x, y, z] in degrees"))
            return false;
        q = math::Euler(e);
        return true;
    }
    static Json Write(const Quat& q, SaveContext&) {
        // Many Euler triples describe the same rotation, so the saved angles need not be the ones
        // that were loaded.
        const Vec3 e = math::ToEuler(q);
        return WriteFloats(&e.x, 3);
    }
};
template <>
struct Codec<Color> {
    static constexpr FieldKind kind = FieldKind::Color;
    static bool Read(const JsonValue& j, Color& c, LoadContext& ctx) { return ReadColor(j, c, ctx); }
    // Writes four numbers even when the colour was read from a "#rrggbb" string.
    static Json Write(const Color& c, SaveContext&) { return WriteFloats(&c.r, 4); }
};

template <typename E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr FieldKind kind = FieldKind::Enum;
    static bool Read(const JsonValue& j, E& v, LoadContext& ctx) {
        // An integer is taken as it is and not looked up in the names. Write relies on this, as it
        // falls back to the integer for a value without a name.
        if (j.is_number_integer()) {
            v = static_cast<E>(j.get<int>());
            return true;
        }
        if (const auto* names = EnumNames<E>::Get(); names && j.is_string()) {
            for (const auto& [name, value] : *names) {
                if (name == j.str()) {
                    v = static_cast<E>(value);
                    return true;
                }
            }
        }
        // Reached by an unknown name as well as by a wrong JSON type. With names A and B the
        // message asks for one of "A" "B".
        std::string expected = "an integer";
        if (const auto* names = EnumNames<E>::Get()) {
            expected = "one of";
            for (const auto& [name, value] : *names)
                expected += " \"" + name + "\"";
        }
        return ctx.Fail(expected);
    }
    static Json Write(const E& v, SaveContext&) {
        if (const auto* names = EnumNames<E>::Get()) {
            // The first name with this value wins, so when two names share a number the earlier
            // one is written, even if the later one was read.
            for (const auto& [name, value] : *names) {
                if (value == static_cast<int>(v))
                    return name;
            }
        }
        return static_cast<int>(v);
    }
};

// Shared by Ref<T> and T*. The output is assigned only after ResolveObject succeeds, so a failed
// read leaves the caller's pointer alone.
template <typename T>
struct ObjectCodec {
    static constexpr FieldKind kind = FieldKind::ObjectRef;
    static bool ReadObject(const JsonValue& j, T*& out, LoadContext& ctx) {
        Object* found = nullptr;
        // Demangled once: every reference read passes it for its messages.
        static const std::string typeName = DemangledName(typeid(T));
        // Any object fits a plain Object reference (and the cast test would
        // compare a reference's address with null).
        auto isA = [](const Object& o) {
            if constexpr (std::is_same_v<T, Object>)
                return true;
            else
                return dynamic_cast<const T*>(&o) != nullptr;
        };
        if (!ctx.ResolveObject(j, isA, typeName, found)) {
            return false;
        }
        // A successful resolve can still find nothing; that gives a null reference, not an error.
        out = found ? dynamic_cast<T*>(found) : nullptr;
        return true;
    }
};

template <typename T>
struct Codec<Ref<T>> : ObjectCodec<T> {
    static bool Read(const JsonValue& j, Ref<T>& v, LoadContext& ctx) {
        T* p = nullptr;
        if (!ObjectCodec<T>::ReadObject(j, p, ctx))
            return false;
        v = Ref<T>(p);
        return true;
    }
    static Json Write(const Ref<T>& v, SaveContext& ctx) { return ctx.RefTo(v.Get()); }
};

template <typename T>
struct Codec<T*, std::enable_if_t<std::is_base_of_v<Object, T>>> : ObjectCodec<T> {
    static bool Read(const JsonValue& j, T*& v, LoadContext& ctx) {
        return ObjectCodec<T>::ReadObject(j, v, ctx);
    }
    static Json Write(T* const& v, SaveContext& ctx) { return ctx.RefTo(v); }
};

template <typename Seq, typename E>
struct SequenceCodec {
    static constexpr FieldKind kind = FieldKind::Sequence;
    static bool Read(const JsonValue& j, Seq& v, LoadContext& ctx) {
        if (!j.is_array())
            return ctx.Fail("an array");
        // Built aside and moved in at the end, so the result replaces the old contents instead of
        // adding to them, and one bad element leaves v as it was.
        Seq out;
        for (size_t i = 0; i < j.size(); ++i) {
            PathScope scope(ctx, "[" + std::to_string(i) + "]");
            // A fresh element on each pass: a struct starts from its defaults, not from the old
            // entry at that index.
            E element{};
            if (!Codec<E>::Read(j[i], element, ctx))
                return false;
            out.push_back(std::move(element));
        }
        v = std::move(out);
        return true;
    }
    static Json Write(const Seq& v, SaveContext& ctx) {
        Json out = Json::array();
        for (const E& e : v)
            out.push_back(Codec<E>::Write(e, ctx));
        return out;
    }
};

template <typename E>
struct Codec<std::vector<E>> : SequenceCodec<std::vector<E>, E> {};
// A specialisation for std::vector does not match classes derived from it, so List needs its own
// here, in IsSequence and in ElementKind.
template <typename E>
struct Codec<List<E>> : SequenceCodec<List<E>, E> {};

template <typename T>
struct IsSequence : std::false_type {};
template <typename E>
struct IsSequence<std::vector<E>> : std::true_type {};
template <typename E>
struct IsSequence<List<E>> : std::true_type {};

// Keeps the struct codec off classes handled elsewhere. A new class template with a partial Codec
// specialisation must be excluded here too, or both would match. Object types are out as well, so
// a field that holds one by value has no codec and does not compile.
template <typename T>
inline constexpr bool IsPlainStruct =
    std::is_class_v<T> && !std::is_base_of_v<Object, T> && !IsRef<T>::value && !IsSequence<T>::value &&
    !std::is_same_v<T, std::string> && !std::is_same_v<T, Vec2> && !std::is_same_v<T, Vec3> &&
    !std::is_same_v<T, Vec4> && !std::is_same_v<T, Quat> && !std::is_same_v<T, Color>;

// Registered plain structs (LIMBER_REFLECT_STRUCT).
template <typename T>
struct Codec<T, std::enable_if_t<IsPlainStruct<T>>> {
    static constexpr FieldKind kind = FieldKind::Struct;
    static bool Read(const JsonValue& j, T& v, LoadContext& ctx) {
        // Registration is looked up at run time, so an unregistered struct compiles and fails only
        // when it is read. Write gives an empty Json() for it.
        const ClassInfo* info = StructInfo(typeid(T));
        if (!info)
            return ctx.Fail("a registered struct type " + DemangledName(typeid(T)));
        // Starts as a copy of v, not as T{}: fields that ReadStruct leaves alone keep their
        // current values, and a failure leaves v unchanged.
        T value = v;
        if (!ReadStruct(*info, &value, j, ctx))
            return false;
        v = std::move(value);
        return true;
    }
    static Json Write(const T& v, SaveContext& ctx) {
        const ClassInfo* info = StructInfo(typeid(T));
        return info ? WriteStruct(*info, &v, ctx) : Json();
    }
};

// The kind of one element: Float for std::vector<float>, where Codec itself says Sequence. A type
// that is not a sequence gives its own kind. Only one layer is peeled, so
// std::vector<std::vector<int>> gives Sequence.
template <typename T>
struct ElementKind {
    static constexpr FieldKind value = Codec<T>::kind;
};
template <typename E>
struct ElementKind<std::vector<E>> {
    static constexpr FieldKind value = Codec<E>::kind;
};
template <typename E>
struct ElementKind<List<E>> {
    static constexpr FieldKind value = Codec<E>::kind;
};

}  // namespace engine::reflect
