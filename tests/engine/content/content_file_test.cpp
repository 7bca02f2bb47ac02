// The content reader's JSON: the documents it makes must be the ones the
// JSON library's own parser makes from the same text (values, number types,
// key order), it must accept and refuse the same texts (but for duplicate
// keys and nesting, which it refuses), and its faults say where they are.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/content/ContentFile.h"
#include "support/SceneFixture.h"

namespace {

using engine::Result;
using engine::content::ParseContentJson;
using nlohmann::json;

// Equal as documents and in every value's type: the library compares 1 and
// 1u (and 0.0 and -0.0) as equal, a loader reading them may not.
::testing::AssertionResult Same(const json& a, const json& b, const std::string& at = "") {
    if (a.type() != b.type())
        return ::testing::AssertionFailure() << "at '" << at << "': " << a.type_name() << " " << a.dump()
                                             << " vs " << b.type_name() << " " << b.dump();
    if (a.is_number_float()) {
        const double x = a.get<double>(), y = b.get<double>();
        if (std::memcmp(&x, &y, sizeof x) != 0)
            return ::testing::AssertionFailure() << "at '" << at << "': " << a.dump() << " vs " << b.dump();
    } else if (a.is_object()) {
        if (a.size() != b.size())
            return ::testing::AssertionFailure()
                   << "at '" << at << "': " << a.size() << " vs " << b.size() << " keys";
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
            if (i.key() != j.key())
                return ::testing::AssertionFailure()
                       << "at '" << at << "': key " << i.key() << " vs " << j.key();
            if (auto r = Same(*i, *j, at + "." + i.key()); !r)
                return r;
        }
    } else if (a.is_array()) {
        if (a.size() != b.size())
            return ::testing::AssertionFailure()
                   << "at '" << at << "': " << a.size() << " vs " << b.size() << " elements";
        for (size_t i = 0; i < a.size(); ++i) {
            if (auto r = Same(a[i], b[i], at + "[" + std::to_string(i) + "]"); !r)
                return r;
        }
    } else if (a != b) {
        return ::testing::AssertionFailure() << "at '" << at << "': " << a.dump() << " vs " << b.dump();
    }
    return ::testing::AssertionSuccess();
}

TEST(ContentFile, ReadsValuesAsTheJsonLibraryDoes) {
    const char* const texts[] = {
        // Integers: unsigned without a sign, signed with one, a float past 64 bits.
        "[0, -0, 7, -7, 4294967295, 4294967296, -2147483648, -2147483649]",
        "[18446744073709551615, 18446744073709551616, -9223372036854775808, -9223372036854775809]",
        // Floats, rounded correctly, including the edges of the range.
        "[0.0, -0.0, 1.5, 0.1, 1e2, 1E+2, 1e-2, 0.30000000000000004441, 2.2250738585072011e-308]",
        "[1.7976931348623157e308, 4e-320, 1e-400, -1e-400, 123456789012345678901234567890]",
        // In range, though written with a large exponent or many digits.
        "[0e400, -0.0E999, 0.0001e311]",
        "[179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558632766878"
        "1"
        "7154045895351438246423432132688946418276846754670353751698604991057655128207624549009038932894407586"
        "8508455133942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184"
        "124858368]",
        // Strings: escapes, surrogate pairs, raw UTF-8, an escaped NUL.
        R"(["a\"b\\c\/d\b\f\n\r\t", "\u00e9\u4e2d\ud83d\ude00", "é中😀", "nul\u0000inside", ""])",
        // Objects: keys iterate sorted whatever their order in the text.
        R"({"b": 1, "a": {"z": [], "y": {}}, "": null, "c": [true, false, null]})",
        " \t\r\n{\"spaced\" : [ 1 , 2 ] } \n",
        "\xEF\xBB\xBF{\"after a byte order mark\": 1}",
        "\"a lone string\"",
        "-12.5e-3",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const Result<json> read = ParseContentJson(text, "t.json");
        ASSERT_TRUE(read) << read.error();
        EXPECT_TRUE(Same(*read, json::parse(text)));
    }
}

// An object's opening: "{"k0": 0, ..., "k<n-1>": 0" with no closing brace.
std::string ManyKeys(int n) {
    std::string text = "{";
    for (int i = 0; i < n; ++i)
        text += (i ? ", \"k" : "\"k") + std::to_string(i) + "\": 0";
    return text;
}

// Why each bad text fails, and where: "line L, column C" counts from 1 and
// the path names where the next value would have gone.
TEST(ContentFile, FaultsSayWhatAndWhere) {
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"",
         "t.json: invalid JSON: parse error at line 1, column 1: expected a value (an object, array, string, "
         "number, true, false or null), got the end of the text"},
        {"{\"entities\": [\n  {\"name\": \"A\",, }\n]}",
         "t.json: invalid JSON: parse error at line 2, column 16: expected a key (a string in double "
         "quotes), got "
         "',' (in entities[0].name)"},
        {"{\"a\" 1}",
         "t.json: invalid JSON: parse error at line 1, column 6: expected ':' after the key, got '1' "
         "(in a)"},
        {"{\"a\": 1 \"b\": 2}",
         "t.json: invalid JSON: parse error at line 1, column 9: expected ',' or '}' after "
         "a member of an object, got '\\\"' (in a)"},
        {"[1, 2 3]",
         "t.json: invalid JSON: parse error at line 1, column 7: expected ',' or ']' after an element "
         "of an array, got '3' (in [2])"},
        {"[1, tru]",
         "t.json: invalid JSON: parse error at line 1, column 8: expected a value (an object, array, "
         "string, number, true, false or null), got ']' (in [1])"},
        // A key that is not a plain name is quoted in the path.
        {"{\"[0]\": [1, }",
         "t.json: invalid JSON: parse error at line 1, column 13: expected a value (an object, "
         "array, string, number, true, false or null), got '}' (in [\"[0]\"][1])"},
        {"{} {}",
         "t.json: invalid JSON: parse error at line 1, column 4: expected the end of the text after the "
         "value, got '{'"},
        {"[1.]",
         "t.json: invalid JSON: parse error at line 1, column 4: expected digits after the decimal point, "
         "got ']' (in [0])"},
        {"[1e+]",
         "t.json: invalid JSON: parse error at line 1, column 5: expected digits in the exponent, got "
         "']' (in [0])"},
        {"[\"abc",
         "t.json: invalid JSON: parse error at line 1, column 6: expected the closing '\"' of a string, "
         "got the end of the text (in [0])"},
        {"[\"a\\qb\"]",
         "t.json: invalid JSON: parse error at line 1, column 4: expected an escape (\\\" \\\\ \\/ "
         "\\b \\f \\n \\r \\t or \\u and four hex digits), got '\\\\qb' (in [0])"},
        {"[\"tab\there\"]",
         "t.json: invalid JSON: parse error at line 1, column 6: expected control characters "
         "in a string as escapes (\\n, \\t, \\u0001), got '\\t' (in [0])"},
        {"[\"\\u12G4\"]",
         "t.json: invalid JSON: parse error at line 1, column 3: expected four hex digits after "
         "\\u, got '12G4' (in [0])"},
        {"[\"\\ud800x\"]",
         "t.json: invalid JSON: parse error at line 1, column 3: expected \\uD800..\\uDBFF to be "
         "followed by \\uDC00..\\uDFFF, got 'x' (in [0])"},
        {"{\"k\": \"\\udc00\"}",
         "t.json: invalid JSON: parse error at line 1, column 8: expected \\uDC00..\\uDFFF "
         "only right after \\uD800..\\uDBFF, got it alone (in k)"},
        {"{\"k\": [\"ok\", \"b\xC3\x28\"]}",
         "t.json: invalid JSON: parse error at line 1, column 16: expected "
         "UTF-8 text, got an ill-formed byte sequence (in k[1])"},
        {"[\"overlong \xC0\xAF\"]",
         "t.json: invalid JSON: parse error at line 1, column 12: expected UTF-8 "
         "text, got an ill-formed byte sequence (in [0])"},
        {"{\"k\xED\xA0\x80\": 1}",
         "t.json: invalid JSON: parse error at line 1, column 4: expected UTF-8 text, "
         "got an ill-formed byte sequence"},
        {std::string("[\"a\0b\"]", 7),
         "t.json: invalid JSON: parse error at line 1, column 4: expected the "
         "closing '\"' of a string, got a NUL byte (in [0])"},
        {std::string("{}\0", 3),
         "t.json: invalid JSON: parse error at line 1, column 3: expected the end of the "
         "text after the value, got a NUL byte"},
        {"\xEF\xBB\xBF[,]",
         "t.json: invalid JSON: parse error at line 1, column 5: expected a value (an object, "
         "array, string, number, true, false or null), got ',' (in [0])"},
        // The loader's own terms: out of range, duplicate keys.
        {"{\"entities\": [{\"name\": \"a\",\n  \"layer\": 1e999}]}",
         "t.json: entities[0].layer: expected a number within the range of a 64-bit float, got 1e999 (line "
         "2, "
         "column 16)"},
        {"[2e308]",
         "t.json: [0]: expected a number within the range of a 64-bit float, got 2e308 (line 1, column "
         "6)"},
        {"{\"a\": {\"x\": 1, \"y\": 2, \"x\": 3}}",
         "t.json: a.x: expected each key once in an object, got it twice"},
        // In a large object too, and before anything wrong after it.
        {ManyKeys(40) + ", \"k17\": 0, \"k\": }",
         "t.json: k17: expected each key once in an object, got it twice"},
        {ManyKeys(40) + ", \"k40\": {\"k17\": 1}, \"k\": 1 1}",
         "t.json: invalid JSON: parse error at line 1, column 418: expected ',' or '}' after a member of an "
         "object, got '1' (in k)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Result<json> read = ParseContentJson(c.text, "t.json");
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), c.message);
    }
}

// A file is tokenized over the very text read from it. When that fails the
// text is already decoded over in part (escapes, ends of strings), yet what
// the file gives must be what its text as written gives.
TEST(ContentFile, AFileReadsAndFailsAsItsTextDoes) {
    limber::testing::TempDir dir;
    const std::string texts[] = {
        R"({"a": "\n\n\u0041", "b": [1, 2 3]})",  // decoded escapes ahead of the fault
        R"(["tab\tnew\nline", "\q"])",
        R"({"k": "\u00e9\n", "k": 1})",
        "[0e400, \"\\n\"]",  // in range, though the tokenizer refuses it
        "\xEF\xBB\xBF{\"ok\": [\"\\u00e9\", 1.5, -2]}",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::ofstream(dir.Path() / "t.json", std::ios::binary) << text;
        const Result<json> file = engine::content::ReadContentJson(dir.Path(), "t.json");
        const Result<json> parsed = ParseContentJson(text, "t.json");
        ASSERT_EQ(bool(file), bool(parsed)) << (file ? parsed.error() : file.error());
        if (file)
            EXPECT_TRUE(Same(*file, *parsed));
        else
            EXPECT_EQ(file.error(), parsed.error());
    }
}

TEST(ContentFile, NestingIsBoundedAtTheLimit) {
    const auto nested = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(ParseContentJson(nested(engine::content::ContentJsonMaxNesting), "t.json"));
    const Result<json> deep = ParseContentJson(nested(engine::content::ContentJsonMaxNesting + 1), "t.json");
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error().substr(0, 14), "t.json: [0][0]");
    EXPECT_NE(deep.error().find("expected at most 1024 levels of nested arrays and objects"),
              std::string::npos);
    // Far deeper text stops at the limit, without exhausting the stack.
    EXPECT_FALSE(ParseContentJson(std::string(1 << 20, '['), "t.json"));
}

// Random documents, and random damage to them: the reader and the library
// agree on every text, accepting the same ones with the same values.
class RandomJson {
  public:
    explicit RandomJson(uint32_t seed) : rng_(seed) {}

    std::string Document() {
        std::string out;
        Value(out, 0);
        return out;
    }
    // One to three bytes inserted, removed or replaced.
    std::string Damage(std::string text) {
        static const char kBytes[] = "{}[],:\"\\ 0123456789-+.eEtrufalsn\x01\x7f\x80\xbf\xc3\xed\xff";
        static const std::string bytes = std::string(kBytes, sizeof kBytes - 1) + std::string(1, '\0');
        const int edits = Pick(3) + 1;
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const size_t at = static_cast<size_t>(Pick(static_cast<int>(text.size())));
            const char byte = bytes[static_cast<size_t>(Pick(static_cast<int>(bytes.size())))];
            switch (Pick(3)) {
                case 0:
                    text.insert(at, 1, byte);
                    break;
                case 1:
                    text.erase(at, 1);
                    break;
                default:
                    text[at] = byte;
                    break;
            }
        }
        return text;
    }

  private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    void Space(std::string& out) {
        static const char* const spaces[] = {"", "", " ", "\n  ", "\t", "\r\n"};
        out += spaces[Pick(6)];
    }
    void String(std::string& out) {
        static const char* const parts[] = {
            "a",       "Z",    "_",    "key", "é",       "中",      "😀",
            "\\n",     "\\\"", "\\\\", "\\/", "\\u0041", "\\u00e9", "\\ud83d\\ude00",
            "\\u0000", " "};
        out += '"';
        for (int n = Pick(6); n > 0; --n)
            out += parts[Pick(16)];
        out += '"';
    }
    void Number(std::string& out) {
        static const char* const numbers[] = {"0",
                                              "-0",
                                              "1",
                                              "-1",
                                              "42",
                                              "4294967296",
                                              "18446744073709551615",
                                              "18446744073709551616",
                                              "-9223372036854775809",
                                              "1.5",
                                              "-0.25",
                                              "3.14159265358979323846",
                                              "1e10",
                                              "1E-7",
                                              "2.5e+300",
                                              "5e-324",
                                              "1e-400",
                                              "0.1",
                                              "100000000000000000000000"};
        out += numbers[Pick(19)];
    }
    void Value(std::string& out, int depth) {
        Space(out);
        const int kind = depth > 4 ? Pick(4) : Pick(6);
        switch (kind) {
            case 0:
                String(out);
                break;
            case 1:
                Number(out);
                break;
            case 2:
                out += std::vector<const char*>{"true", "false", "null"}[static_cast<size_t>(Pick(3))];
                break;
            case 3:
                Number(out);
                break;
            case 4: {
                out += '[';
                for (int n = Pick(4), i = 0; i < n; ++i) {
                    if (i)
                        out += ',';
                    Value(out, depth + 1);
                }
                Space(out);
                out += ']';
                break;
            }
            default: {
                out += '{';
                // Distinct keys: a repeated key is refused on purpose.
                for (int n = Pick(4), i = 0; i < n; ++i) {
                    if (i)
                        out += ',';
                    Space(out);
                    out += "\"k" + std::to_string(i) + "\"";
                    Space(out);
                    out += ':';
                    Value(out, depth + 1);
                }
                Space(out);
                out += '}';
                break;
            }
        }
        Space(out);
    }

    std::mt19937 rng_;
};

TEST(ContentFile, AgreesWithTheJsonLibraryOnRandomAndDamagedText) {
    RandomJson random(20240611);
    int accepted = 0, refused = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::string document = random.Document();
        const std::string text = i % 3 == 0 ? document : random.Damage(document);
        SCOPED_TRACE(text);
        const Result<json> read = ParseContentJson(text, "t.json");
        const json expected = json::parse(text, nullptr, /*allow_exceptions=*/false);
        if (!expected.is_discarded() && text.find('\0') != std::string::npos) {
            // The library takes a NUL byte after the document for the end of
            // the text and ignores the rest; the reader refuses it.
            ASSERT_FALSE(read);
            EXPECT_NE(read.error().find("got a NUL byte"), std::string::npos) << read.error();
            continue;
        }
        if (!read && read.error().find("expected each key once") != std::string::npos)
            continue;  // damage can make two keys equal: refused on purpose
        ASSERT_EQ(bool(read), !expected.is_discarded()) << (read ? std::string() : read.error());
        if (read) {
            ++accepted;
            EXPECT_TRUE(Same(*read, expected));
        } else {
            ++refused;
            // Every fault names the file and stays one short line.
            EXPECT_EQ(read.error().rfind("t.json: ", 0), 0u) << read.error();
            EXPECT_EQ(read.error().find('\n'), std::string::npos) << read.error();
            EXPECT_LT(read.error().size(), 400u) << read.error();
        }
    }
    // Both kinds of text were seen in numbers.
    EXPECT_GT(accepted, 1000);
    EXPECT_GT(refused, 500);
}

}  // namespace
