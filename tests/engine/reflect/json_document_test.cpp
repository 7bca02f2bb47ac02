// The loader's read-only document: members in key order and found at any
// object size, values that stay put, the same values and types as the
// library's documents both ways, and reads of the wrong type refused.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/content/ContentFile.h"
#include "engine/reflect/JsonDocument.h"

namespace {

using engine::reflect::Json;
using engine::reflect::JsonDocument;
using engine::reflect::JsonMember;
using engine::reflect::JsonValue;

JsonDocument Parse(const std::string& text) {
    engine::Result<JsonDocument> read = engine::content::ParseContentDocument(text, "t.json");
    EXPECT_TRUE(read) << read.error();
    return read ? std::move(*read) : JsonDocument();
}

TEST(JsonDocument, MembersComeInKeyOrderAndAreFoundAtAnySize) {
    // Bytes compare unsigned: "B" < "a" < "z" < "é"; the empty key first.
    const JsonDocument small = Parse(R"({"z": 1, "é": 2, "a": 3, "": 4, "B": 5})");
    std::vector<std::string> keys;
    for (const JsonMember& m : small.Root().members())
        keys.emplace_back(m.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"", "B", "a", "z", "é"}));

    // Past a handful of members lookups search instead of scanning.
    for (const int count : {3, 9, 40}) {
        SCOPED_TRACE(count);
        std::string text = "{";
        for (int i = count - 1; i >= 0; --i)
            text += (i == count - 1 ? "" : ",") + ("\"k" + std::to_string(i) + "\": " + std::to_string(i));
        const JsonDocument doc = Parse(text + "}");
        const JsonValue& root = doc.Root();
        ASSERT_EQ(root.size(), static_cast<size_t>(count));
        for (size_t i = 1; i < root.members().size(); ++i)
            EXPECT_LT(root.members()[i - 1].key, root.members()[i].key);
        for (int i = 0; i < count; ++i) {
            const JsonValue* found = root.find("k" + std::to_string(i));
            ASSERT_NE(found, nullptr) << i;
            EXPECT_EQ(found->get<int>(), i);
        }
        EXPECT_EQ(root.find("k"), nullptr);
        EXPECT_EQ(root.find("k" + std::to_string(count)), nullptr);
        EXPECT_TRUE(root["missing"].is_null());
    }
}

TEST(JsonDocument, ValuesStayWhereTheyAreWhenTheDocumentMoves) {
    // A short text too: a string's own small buffer would move with it.
    for (const std::string& text :
         {std::string(R"({"a": "x"})"), R"({"a": ")" + std::string(200, 'y') + "\"}"}) {
        JsonDocument doc = Parse(text);
        const JsonValue* root = &doc.Root();
        const JsonValue* a = doc.Root().find("a");
        ASSERT_NE(a, nullptr);
        const std::string before(a->str());
        const JsonDocument moved = std::move(doc);
        EXPECT_EQ(&moved.Root(), root);
        EXPECT_EQ(moved.Root().find("a"), a);
        EXPECT_EQ(a->str(), before);
    }
}

// Equal as documents and in every value's type (1 and 1u, 0.0 and -0.0).
bool Same(const Json& a, const Json& b) {
    if (a.type() != b.type())
        return false;
    if (a.is_number_float()) {
        const double x = a.get<double>(), y = b.get<double>();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    if (a.is_structured()) {
        if (a.size() != b.size())
            return false;
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
            if ((a.is_object() && i.key() != j.key()) || !Same(*i, *j))
                return false;
        }
        return true;
    }
    return a == b;
}

TEST(JsonDocument, TheLibrarysDocumentsConvertBothWaysUnchanged) {
    const Json cases[] = {
        Json::parse(R"([0, -1, 18446744073709551615, -9223372036854775808, 1.5, -0.0, 1e300])"),
        Json::parse(R"({"b": {"": [], "x": {}}, "a": [true, false, null], "c": "text"})"),
        Json(std::string("nul\0inside", 10)),
        Json(),
        Json::object(),
    };
    for (const Json& value : cases) {
        SCOPED_TRACE(value.dump());
        const JsonDocument doc = JsonDocument::FromJson(value);
        EXPECT_TRUE(Same(engine::reflect::ToJson(doc.Root()), value));
    }

    // A document made in code may nest deeper than a stack would take.
    constexpr int kDepth = 50'000;
    Json deep = Json::array();
    Json* inner = &deep;
    for (int i = 1; i < kDepth; ++i)
        inner = &inner->emplace_back(Json::object())["k"];
    *inner = 7;
    const JsonDocument doc = JsonDocument::FromJson(deep);
    const JsonValue* at = &doc.Root();
    int depth = 0;
    while (at->is_array() || at->is_object()) {
        at = at->is_array() ? &(*at)[0] : at->find("k");
        ++depth;
    }
    EXPECT_EQ(depth, kDepth * 2 - 2);
    EXPECT_EQ(at->get<int>(), 7);
}

TEST(JsonDocument, ReadsOfAnotherTypeAreRefusedAsTheLibraryRefusesThem) {
    const JsonDocument doc = Parse(R"({"n": 2.75, "s": "x", "t": true, "a": [1]})");
    const JsonValue& root = doc.Root();
    EXPECT_THROW(root["n"].get<std::string>(), std::domain_error);
    EXPECT_THROW(root["n"].get<bool>(), std::domain_error);
    EXPECT_THROW(root["s"].get<double>(), std::domain_error);
    EXPECT_THROW(root["a"].str(), std::domain_error);
    // Numbers convert as a cast converts them; a boolean reads as 0 or 1.
    EXPECT_EQ(root["n"].get<int>(), 2);
    EXPECT_EQ(root["t"].get<int>(), 1);
    // Past the end, or indexing what is not an array: a null value.
    EXPECT_TRUE(root["a"][1].is_null());
    EXPECT_TRUE(root["s"][0].is_null());
    EXPECT_TRUE(root["a"][-1].is_null());
    EXPECT_EQ(root["s"].size(), 1u);
    EXPECT_EQ(root["missing"].size(), 0u);
}

}  // namespace
