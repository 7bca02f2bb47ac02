/*
 * Keeps a JSON document in a few blocks of memory and answers reads on it. Builder gathers the
 * entries of open containers on one stack, pending_; closing a container copies its entries into
 * the blocks and puts one value for it back on the stack, until the outermost value becomes the
 * root. Readers then follow plain pointers into the blocks and the text. FromJson drives a Builder
 * from a library document, and ToJson converts back. Builder calls must come in document order,
 * with a key before each member's value and an End for each start.
 */
#include "engine/reflect/JsonDocument.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace engine::reflect {

namespace {

const JsonValue& NullValue() {
    // One shared null that outlives its callers lets a lookup return a reference on a miss, so a
    // chain such as doc["a"]["b"] reads as null when "a" is absent.
    static const JsonValue null;
    return null;
}

// Byte by byte, unsigned, as std::string orders. Keys of one object mostly
// differ in their first byte, which decides without a call.
bool KeyBefore(const JsonMember& a, const JsonMember& b) {
    // Empty keys have no first byte, so they take the full comparison, as do keys whose first
    // bytes agree. The casts matter where char is signed: byte 0xC3 would count as negative and
    // sort before 'a', out of step with the order find() searches by.
    if (!a.key.empty() && !b.key.empty() && a.key[0] != b.key[0])
        return static_cast<unsigned char>(a.key[0]) < static_cast<unsigned char>(b.key[0]);
    return a.key < b.key;
}

}  // namespace

// --- values -----------------------------------------------------------------

const char* JsonValue::type_name() const {
    switch (type_) {
        case Type::Null:
            return "null";
        case Type::Boolean:
            return "boolean";
        case Type::Integer:
        case Type::Unsigned:
        case Type::Float:
            return "number";
        case Type::String:
            return "string";
        case Type::Array:
            return "array";
        case Type::Object:
            return "object";
    }
    return "null";
}

void JsonValue::WrongType(const char* wanted) const {
    throw std::domain_error(std::string("type must be ") + wanted + ", but is " + type_name());
}

const JsonValue& JsonValue::at_index(std::size_t i) const {
    // A negative index arrives from operator[] as the largest size_t and fails the bounds test.
    // The type test is needed too, since size_ also counts a string's bytes and elements_ shares
    // its memory with the other payloads.
    return type_ == Type::Array && i < size_ ? elements_[i] : NullValue();
}

const JsonValue& JsonValue::operator[](std::string_view key) const {
    const JsonValue* found = find(key);
    return found ? *found : NullValue();
}

const JsonValue* JsonValue::find(std::string_view key) const {
    if (type_ != Type::Object)
        return nullptr;
    const JsonMember* first = members_;
    const JsonMember* last = members_ + size_;
    // Most objects of content have a handful of members.
    if (size_ <= 8) {
        for (; first != last; ++first) {
            if (first->key == key)
                return &first->value;
        }
        return nullptr;
    }
    // Relies on the order End() stored: string_view compares unsigned bytes just as KeyBefore
    // does. lower_bound may stop at a larger key, hence the equality test: among nine keys "a" to
    // "i", seeking "cc" lands on "d" and gives null.
    const JsonMember* it =
        std::lower_bound(first, last, key, [](const JsonMember& m, std::string_view k) { return m.key < k; });
    return it != last && it->key == key ? &it->value : nullptr;
}

// --- the document -------------------------------------------------------------

// Everything a document's values point at: the text strings were parsed in
// place from, and blocks that only grow, so nothing ever moves.
struct JsonDocument::Storage {
    std::string text;
    // Held here so that the reference from Root() survives a move of the document, which hands
    // over just the pointer to this struct.
    JsonValue root;
    // Freed as raw bytes, with no destructor run for what was built in them, so what goes in must
    // own nothing.
    std::vector<std::unique_ptr<std::byte[]>> blocks;
    std::byte* next = nullptr;
    std::size_t left = 0;
    std::size_t allocated = 0;      // bytes in blocks
    std::size_t firstBlock = 4096;  // the size of the first
};

JsonDocument::JsonDocument() = default;
// The special members are defined where Storage is complete, because unique_ptr needs the full
// type to delete it.
JsonDocument::~JsonDocument() = default;
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;

const JsonValue& JsonDocument::Root() const {
    // A default-constructed or moved-from document has no storage and reads as null.
    return storage_ ? storage_->root : NullValue();
}

// Advances through the newest block; no single allocation is ever given back. Needs storage_ to
// exist and a nonzero align.
void* JsonDocument::Allocate(std::size_t bytes, std::size_t align) {
    Storage& s = *storage_;
    const auto padding = [&] {
        const auto at = reinterpret_cast<std::uintptr_t>(s.next);
        // With align 8, an address of remainder 5 needs 8 - 5 = 3 bytes; for an aligned one the
        // outer modulo turns 8 into 0.
        return (align - at % align) % align;
    };
    if (!s.next || padding() + bytes > s.left) {
        // The first as large as the text (its values take about as much),
        // each further one half of all before it: a document takes a few
        // blocks and leaves at most a third of them unused.
        const std::size_t size =
            std::max({bytes + align, s.allocated > 0 ? s.allocated / 2 : s.firstBlock, std::size_t{4096}});
        // With a text of 10000 bytes and small requests, the blocks are 10000, 5000 and then 7500
        // bytes (half of 15000). A larger request gets bytes + align, enough whatever padding the
        // new block needs.
        s.blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
        s.next = s.blocks.back().get();
        s.left = size;
        s.allocated += size;
    }
    // Computed again, since next may now point into a new block.
    const std::size_t pad = padding();
    std::byte* at = s.next + pad;
    s.next = at + bytes;
    s.left -= pad + bytes;
    return at;
}

// Refers to the elements without copying them, so they must already lie in the document's blocks.
JsonValue JsonDocument::Array(const JsonValue* elements, std::size_t count) {
    JsonValue out;
    out.type_ = JsonValue::Type::Array;
    out.elements_ = elements;
    out.size_ = static_cast<std::uint32_t>(count);
    return out;
}

JsonValue JsonDocument::Object(const JsonMember* members, std::size_t count) {
    JsonValue out;
    out.type_ = JsonValue::Type::Object;
    out.members_ = members;
    out.size_ = static_cast<std::uint32_t>(count);
    return out;
}

// --- building -------------------------------------------------------------------

JsonDocument::Builder::Builder(std::string text) {
    document_.storage_ = std::make_unique<Storage>();
    document_.storage_->text = std::move(text);
    // Read from the stored string because the parameter has been moved from. An empty text gives
    // 0, which Allocate raises to 4096.
    document_.storage_->firstBlock = document_.storage_->text.size();
    pending_.reserve(256);
    levels_.reserve(32);
}

JsonDocument::Builder::~Builder() = default;

char* JsonDocument::Builder::Text() {
    return document_.storage_->text.data();
}

void JsonDocument::Builder::SetRoot(const JsonValue& v) {
    document_.storage_->root = v;
}

const char* JsonDocument::Builder::CopyString(std::string_view s) {
    if (s.empty())
        return "";
    // No NUL is written after the bytes; readers take the length from the value or the key's view.
    auto* out = static_cast<char*>(document_.Allocate(s.size(), 1));
    std::memcpy(out, s.data(), s.size());
    return out;
}

void JsonDocument::Builder::AddString(std::string_view v) {
    Add(String(CopyString(v), v.size()));
}
void JsonDocument::Builder::AddKey(std::string_view key) {
    key_ = std::string_view(CopyString(key), key.size());
}

// For [1,[2,3]], the inner array starts at entry 1 of pending_ = 1, 2, 3. Closing it copies 2 and
// 3 to a block, cuts pending_ back to 1 and adds the array as entry 1 of the outer one. Needs an
// open container.
void JsonDocument::Builder::End() {
    const Level level = levels_.back();
    // Popped before Add below, which must see the surrounding container, or none when this value
    // is the root.
    levels_.pop_back();
    const auto first = pending_.begin() + static_cast<std::ptrdiff_t>(level.first);
    const std::size_t count = pending_.size() - level.first;
    JsonValue made;
    if (level.object) {
        // Stored in key order: what readers iterate, and what lookups search.
        if (!std::is_sorted(first, pending_.end(), KeyBefore))
            std::sort(first, pending_.end(), KeyBefore);
        JsonMember* members = nullptr;
        if (count > 0) {
            members =
                static_cast<JsonMember*>(document_.Allocate(count * sizeof(JsonMember), alignof(JsonMember)));
            std::uninitialized_copy(first, pending_.end(), members);
        }
        made = Object(members, count);
    } else {
        JsonValue* elements = nullptr;
        if (count > 0) {
            elements =
                static_cast<JsonValue*>(document_.Allocate(count * sizeof(JsonValue), alignof(JsonValue)));
            for (std::size_t i = 0; i < count; ++i)
                new (elements + i) JsonValue(first[static_cast<std::ptrdiff_t>(i)].value);
        }
        made = Array(elements, count);
    }
    pending_.erase(first, pending_.end());
    // Members inside have overwritten key_, so the container's own key is put back before Add uses
    // it.
    key_ = level.key;
    Add(made);
}

std::span<const JsonMember> JsonDocument::Builder::OpenMembers() const {
    if (levels_.empty() || !levels_.back().object)
        return {};
    // A container still open inside this object is not among these. The span is good until the
    // next value is added or container closed, as pending_ may change or reallocate.
    return std::span<const JsonMember>(pending_).subspan(levels_.back().first);
}

JsonDocument JsonDocument::Builder::Finish() {
    // Takes the storage away, so this must be the last use of the builder.
    return std::move(document_);
}

JsonDocument JsonDocument::FromJson(const Json& value) {
    Builder builder;
    // Without recursion: a document made in code may nest deeper than any
    // stack would take.
    struct Frame {
        const Json* node;
        Json::const_iterator next;
    };
    std::vector<Frame> open;
    // Adds a scalar whole, but only opens an array or object and leaves its children to the loop
    // below.
    const auto add = [&](const Json& v) {
        switch (v.type()) {
            case Json::value_t::null:
            case Json::value_t::discarded:
                builder.AddNull();
                break;
            case Json::value_t::boolean:
                builder.AddBool(v.get<bool>());
                break;
            case Json::value_t::number_integer:
                builder.AddInteger(v.get<Json::number_integer_t>());
                break;
            case Json::value_t::number_unsigned:
                builder.AddUnsigned(v.get<Json::number_unsigned_t>());
                break;
            case Json::value_t::number_float:
                builder.AddFloat(v.get<Json::number_float_t>());
                break;
            case Json::value_t::string:
                builder.AddString(v.get_ref<const Json::string_t&>());
                break;
            case Json::value_t::binary:
                // Only the library's binary formats make these; content
                // never does. Read as the array of its bytes.
                builder.StartArray();
                for (const std::uint8_t byte : v.get_binary())
                    builder.AddUnsigned(byte);
                builder.End();
                break;
            case Json::value_t::array:
                builder.StartArray();
                open.push_back({&v, v.begin()});
                break;
            case Json::value_t::object:
                builder.StartObject();
                open.push_back({&v, v.begin()});
                break;
        }
    };
    add(value);
    while (!open.empty()) {
        Frame& top = open.back();
        if (top.next == top.node->end()) {
            builder.End();
            open.pop_back();
            continue;
        }
        const Json& child = *top.next;
        // The key has to be set before add, because starting a container saves it in its level.
        if (top.node->is_object())
            builder.AddKey(top.next.key());
        ++top.next;
        add(child);  // may grow `open`: `top` is not used after this
    }
    return builder.Finish();
}

// Recurses once per nesting level, unlike FromJson. Strings and keys are copied, so the result
// does not depend on the document's life.
Json ToJson(const JsonValue& value) {
    switch (value.type()) {
        case JsonValue::Type::Null:
            return Json();
        case JsonValue::Type::Boolean:
            return Json(value.get<bool>());
        case JsonValue::Type::Integer:
            return Json(value.get<Json::number_integer_t>());
        case JsonValue::Type::Unsigned:
            return Json(value.get<Json::number_unsigned_t>());
        case JsonValue::Type::Float:
            return Json(value.get<Json::number_float_t>());
        case JsonValue::Type::String:
            return Json(std::string(value.str()));
        case JsonValue::Type::Array: {
            Json out = Json::array();
            auto& elements = out.get_ref<Json::array_t&>();
            elements.reserve(value.size());
            for (const JsonValue& e : value.elements())
                elements.push_back(ToJson(e));
            return out;
        }
        case JsonValue::Type::Object: {
            Json out = Json::object();
            auto& members = out.get_ref<Json::object_t&>();
            // Already in the map's order: each goes in at the end.
            for (const JsonMember& m : value.members())
                members.emplace_hint(members.end(), std::string(m.key), ToJson(m.value));
            return out;
        }
    }
    return Json();
}

}  // namespace engine::reflect
