#pragma once
// The parsed, read-only form of a content file: what the loader and every
// field codec read. A document is a few large blocks, not a node per value:
// each array's elements and each object's members lie side by side in the
// document's own storage, and strings are views into the text they were
// parsed from (which the document keeps), so reading a scene allocates a
// handful of times rather than once per value.
//
// Values mean what they mean in the JSON library's documents (reflect::Json,
// still the form the engine writes): integers written without a sign are
// unsigned, with one signed, other numbers are floats; an object's members
// come in the order of their keys, byte by byte, whatever their order in the
// text, and each key is there once. The methods are the reading half of that
// library's interface with the same meaning, so a codec reads either alike;
// lookups that can miss return a pointer instead of an iterator, and strings
// are std::string_view.
//
// Values, members and strings stay where they are for the document's life,
// moves included: loaders keep pointers into a document while building and
// when reporting JSON paths.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine::reflect {

using Json = nlohmann::json;
struct JsonMember;

class JsonValue {
  public:
    enum class Type : std::uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };

    JsonValue() : integer_(0) {}

    Type type() const { return type_; }
    bool is_null() const { return type_ == Type::Null; }
    bool is_boolean() const { return type_ == Type::Boolean; }
    bool is_number() const {
        return type_ == Type::Integer || type_ == Type::Unsigned || type_ == Type::Float;
    }
    bool is_number_integer() const { return type_ == Type::Integer || type_ == Type::Unsigned; }
    bool is_number_unsigned() const { return type_ == Type::Unsigned; }
    bool is_number_float() const { return type_ == Type::Float; }
    bool is_string() const { return type_ == Type::String; }
    bool is_array() const { return type_ == Type::Array; }
    bool is_object() const { return type_ == Type::Object; }
    // "null", "boolean", "number", "string", "array" or "object".
    const char* type_name() const;

    // Elements of an array, members of an object; 0 for null and 1 for any
    // other value, as the library counts.
    std::size_t size() const;
    bool empty() const { return size() == 0; }

    std::span<const JsonValue> elements() const;  // empty unless an array
    std::span<const JsonMember> members() const;  // by key; empty unless an object

    // Element `i` of an array; a null value past the end or for anything
    // but an array.
    const JsonValue& at_index(std::size_t i) const;
    template <typename I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>, int> = 0>
    const JsonValue& operator[](I i) const {
        if constexpr (std::is_signed_v<I>) {
            if (i < 0)
                return at_index(static_cast<std::size_t>(-1));
        }
        return at_index(static_cast<std::size_t>(i));
    }
    // The member `key` of an object; a null value when there is none.
    const JsonValue& operator[](std::string_view key) const;
    const JsonValue& operator[](const char* key) const { return (*this)[std::string_view(key)]; }
    // The member `key` of an object, or null (also for anything but an object).
    const JsonValue* find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }

    // The text of a string (throws for any other value).
    std::string_view str() const;
    // The value as T: bool from a boolean, an arithmetic type from a number
    // or a boolean (converted as static_cast converts), std::string from a
    // string. Any other pairing throws std::domain_error.
    template <typename T>
    T get() const;

  private:
    friend class JsonDocument;

    [[noreturn]] void WrongType(const char* wanted) const;

    Type type_ = Type::Null;
    std::uint32_t size_ = 0;  // a string's bytes, an array's elements, an object's members
    union {
        bool boolean_;
        std::int64_t integer_;
        std::uint64_t unsigned_;
        double float_;
        const char* string_;
        const JsonValue* elements_;
        const JsonMember* members_;
    };
};

struct JsonMember {
    std::string_view key;
    JsonValue value;
};

// A document: its root and the storage everything in it lives in.
class JsonDocument {
  public:
    JsonDocument();  // null
    ~JsonDocument();
    JsonDocument(JsonDocument&&) noexcept;
    JsonDocument& operator=(JsonDocument&&) noexcept;
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

    const JsonValue& Root() const;

    // The same values as a document of the library (the editor's documents,
    // tests). Its objects are already in key order and hold each key once.
    static JsonDocument FromJson(const Json& value);

    class Builder;  // below

  private:
    struct Storage;
    void* Allocate(std::size_t bytes, std::size_t align);
    // Values are made here, JsonValue's friend, for the builder.
    static JsonValue Boolean(bool v);
    static JsonValue Integer(std::int64_t v);
    static JsonValue Unsigned(std::uint64_t v);
    static JsonValue Float(double v);
    static JsonValue String(const char* text, std::size_t length);
    static JsonValue Array(const JsonValue* elements, std::size_t count);
    static JsonValue Object(const JsonMember* members, std::size_t count);

    std::unique_ptr<Storage> storage_;
};

// Makes a document from events in document order, as a parser meets
// them. Keys are not checked: the caller refuses one given twice in an
// object (OpenMembers shows the ones given so far) before adding it.
class JsonDocument::Builder {
  public:
    // `text` becomes the document's, for strings parsed in place
    // (AddTextString); Text() is where it lies, with a NUL after it.
    explicit Builder(std::string text = std::string());
    ~Builder();
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    char* Text();

    void AddNull();
    void AddBool(bool v);
    void AddInteger(std::int64_t v);
    void AddUnsigned(std::uint64_t v);
    void AddFloat(double v);
    // A string copied into the document.
    void AddString(std::string_view v);
    // A string lying inside Text(), which the document keeps as it is.
    void AddTextString(const char* text, std::size_t length);
    // The key of the next value of the innermost open object; inside
    // Text() for AddTextKey, copied for AddKey.
    void AddKey(std::string_view key);
    void AddTextKey(const char* text, std::size_t length);
    void StartArray();
    void StartObject();
    void End();  // of the innermost open array or object

    // The members of the innermost open object so far, in document order.
    std::span<const JsonMember> OpenMembers() const;
    std::size_t Depth() const { return levels_.size(); }

    // The document made so far; every array and object must be closed.
    JsonDocument Finish();

  private:
    struct Level {
        std::size_t first;     // its first entry in pending_
        std::string_view key;  // its own key in the object around it
        bool object;
    };
    void Add(const JsonValue& v);
    void SetRoot(const JsonValue& v);
    const char* CopyString(std::string_view s);

    JsonDocument document_;
    std::vector<JsonMember> pending_;  // entries of the open containers, innermost last
    std::vector<Level> levels_;
    std::string_view key_;
};

// The value as a document of the library, for writing and messages.
Json ToJson(const JsonValue& value);

// What the parser calls for every value: inline.

inline JsonValue JsonDocument::Boolean(bool v) {
    JsonValue out;
    out.type_ = JsonValue::Type::Boolean;
    out.boolean_ = v;
    return out;
}

inline JsonValue JsonDocument::Integer(std::int64_t v) {
    JsonValue out;
    out.type_ = JsonValue::Type::Integer;
    out.integer_ = v;
    return out;
}

inline JsonValue JsonDocument::Unsigned(std::uint64_t v) {
    JsonValue out;
    out.type_ = JsonValue::Type::Unsigned;
    out.unsigned_ = v;
    return out;
}

inline JsonValue JsonDocument::Float(double v) {
    JsonValue out;
    out.type_ = JsonValue::Type::Float;
    out.float_ = v;
    return out;
}

inline JsonValue JsonDocument::String(const char* text, std::size_t length) {
    JsonValue out;
    out.type_ = JsonValue::Type::String;
    out.string_ = text;
    out.size_ = static_cast<std::uint32_t>(length);
    return out;
}

inline void JsonDocument::Builder::Add(const JsonValue& v) {
    if (levels_.empty())
        SetRoot(v);
    else
        pending_.push_back({levels_.back().object ? key_ : std::string_view(), v});
}

inline void JsonDocument::Builder::AddNull() {
    Add(JsonValue());
}
inline void JsonDocument::Builder::AddBool(bool v) {
    Add(Boolean(v));
}
inline void JsonDocument::Builder::AddInteger(std::int64_t v) {
    Add(Integer(v));
}
inline void JsonDocument::Builder::AddUnsigned(std::uint64_t v) {
    Add(Unsigned(v));
}
inline void JsonDocument::Builder::AddFloat(double v) {
    Add(Float(v));
}
inline void JsonDocument::Builder::AddTextString(const char* text, std::size_t length) {
    Add(String(text, length));
}
inline void JsonDocument::Builder::AddTextKey(const char* text, std::size_t length) {
    key_ = std::string_view(text, length);
}
inline void JsonDocument::Builder::StartArray() {
    levels_.push_back({pending_.size(), key_, false});
}
inline void JsonDocument::Builder::StartObject() {
    levels_.push_back({pending_.size(), key_, true});
}

inline std::size_t JsonValue::size() const {
    switch (type_) {
        case Type::Null:
            return 0;
        case Type::Array:
        case Type::Object:
            return size_;
        default:
            return 1;
    }
}

inline std::span<const JsonValue> JsonValue::elements() const {
    return type_ == Type::Array ? std::span<const JsonValue>(elements_, size_) : std::span<const JsonValue>();
}

inline std::span<const JsonMember> JsonValue::members() const {
    return type_ == Type::Object ? std::span<const JsonMember>(members_, size_)
                                 : std::span<const JsonMember>();
}

inline std::string_view JsonValue::str() const {
    if (type_ != Type::String)
        WrongType("string");
    return std::string_view(string_, size_);
}

template <typename T>
T JsonValue::get() const {
    if constexpr (std::is_same_v<T, std::string>) {
        return std::string(str());
    } else if constexpr (std::is_same_v<T, bool>) {
        if (type_ != Type::Boolean)
            WrongType("boolean");
        return boolean_;
    } else {
        static_assert(std::is_arithmetic_v<T>, "a JSON value reads as bool, a number or std::string");
        switch (type_) {
            case Type::Integer:
                return static_cast<T>(integer_);
            case Type::Unsigned:
                return static_cast<T>(unsigned_);
            case Type::Float:
                return static_cast<T>(float_);
            case Type::Boolean:
                return static_cast<T>(boolean_);
            default:
                WrongType("number");
        }
    }
}

}  // namespace engine::reflect
