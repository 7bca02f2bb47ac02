#include "engine/content/ContentFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/content/ContentTokenizer.h"
#include "engine/core/FileRead.h"
#include "engine/core/JsonError.h"

namespace engine::content {

Result<std::string> NormalizeContentPath(const std::string& path) {
    if (path.empty())
        return Error{"expected a content path, got an empty one"};
    const std::filesystem::path p(path);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory())
        return MakeError("{}: expected a path relative to the content folder", path);
    const std::filesystem::path lexical = p.lexically_normal();
    std::string text = lexical.generic_string();
    if (text.empty() || text == "." || text == ".." || text.rfind("../", 0) == 0)
        return MakeError("{}: expected a path inside the content folder", path);
    if (!text.empty() && text.back() == '/')
        return MakeError("{}: expected a file path, got a folder", path);
    return text;
}

namespace {

using nlohmann::json;

// Why a parse stopped, beyond the tokenizer's own syntax errors.
enum class Failure { None, Syntax, OutOfRange, TooDeep, DuplicateKey, BadText };

// Byte `i` of `text`, or -1 past its end.
int ByteAt(std::string_view text, std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : -1;
}

// Length of the well-formed UTF-8 sequence at s[i] (1 for ASCII), or 0.
// Overlong forms, surrogates and code points past U+10FFFF are ill-formed,
// as the JSON library holds them.
std::size_t Utf8SequenceAt(std::string_view s, std::size_t i) {
    const int c = ByteAt(s, i);
    if (c < 0x80)
        return 1;
    auto tail = [&](std::size_t k, int lo, int hi) {
        const int b = ByteAt(s, i + k);
        return b >= lo && b <= hi;
    };
    if (c >= 0xC2 && c <= 0xDF)
        return tail(1, 0x80, 0xBF) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const int lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
        return tail(1, lo, hi) && tail(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const int lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
        return tail(1, lo, hi) && tail(2, 0x80, 0xBF) && tail(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

bool IsUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        // Content is mostly ASCII, and its strings short.
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t n = Utf8SequenceAt(s, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

// Whether the magnitude of the (nonzero) number `t` is below 1, from
// its digits and exponent alone: out of range below 1 is underflow.
bool BelowOne(std::string_view t) {
    std::size_t i = t.front() == '-' ? 1 : 0;
    bool seen = false, fraction = false;
    long integerDigits = 0, leadingFractionZeros = 0;
    for (; i < t.size() && t[i] != 'e' && t[i] != 'E'; ++i) {
        if (t[i] == '.') {
            fraction = true;
        } else if (!seen && t[i] == '0') {
            if (fraction)
                ++leadingFractionZeros;
        } else if (!seen) {
            seen = true;
            if (!fraction)
                integerDigits = 1;
        } else if (!fraction) {
            ++integerDigits;
        }
    }
    // The decimal exponent of the first nonzero digit, before the 'e'.
    const long scale = integerDigits > 0 ? integerDigits - 1 : -(leadingFractionZeros + 1);
    long exponent = 0;
    bool negative = false;
    if (i < t.size()) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            negative = t[i++] == '-';
        for (; i < t.size(); ++i)
            exponent = std::min(exponent * 10 + (t[i] - '0'), 1'000'000L);
    }
    return scale + (negative ? -exponent : exponent) < 0;
}

// JSON numbers as the library itself reads them: integers without a sign
// are unsigned, with one signed, and either falls back to a float when
// it does not fit 64 bits. Floats are rounded correctly; one too small for
// a double is zero. `emit` gets the value as the type the library would
// give it; false (and no value) for a number beyond the range of a double.
template <typename Emit>
bool ToNumber(std::string_view t, Emit&& emit) {
    const char* first = t.data();
    const char* last = first + t.size();
    const bool integer =
        std::none_of(t.begin(), t.end(), [](char c) { return c == '.' || c == 'e' || c == 'E'; });
    if (integer) {
        if (t.front() == '-') {
            json::number_integer_t v = 0;
            if (std::from_chars(first, last, v).ec == std::errc())
                return emit(v);
        } else {
            json::number_unsigned_t v = 0;
            if (std::from_chars(first, last, v).ec == std::errc())
                return emit(v);
        }
    }
    double v = 0;
    const auto [end, ec] = std::from_chars(first, last, v);
    if (ec == std::errc::result_out_of_range) {
        if (!BelowOne(t))
            return false;
        v = t.front() == '-' ? -0.0 : 0.0;
    } else if (ec != std::errc() || end != last) {
        return false;
    }
    return emit(v);
}

// Feeds the tokenizer's events to the document and keeps where it stands
// (the JSON path of the value being read), so that a failure can say where
// it happened in the terms every other content error uses. Duplicate keys
// are refused: which of two values would win is a reader's choice, not the
// author's. Nesting beyond ContentJsonMaxNesting is refused: every later
// walk over the document (the loader, messages, the scene writer) recurses
// per level, and so does the tokenizer itself. Strings are decoded in place
// (the tokenizer's in-place mode), in text the document keeps, so they are
// never copied.
class DocumentBuilder {
  public:
    using Ch = char;

    explicit DocumentBuilder(reflect::JsonDocument::Builder& out) : out_(out) { levels_.reserve(32); }

    bool Null() {
        Count();
        out_.AddNull();
        return true;
    }
    bool Bool(bool v) {
        Count();
        out_.AddBool(v);
        return true;
    }
    // Numbers arrive as text (RawNumber); these complete the interface.
    bool Int(int v) { return Put(static_cast<json::number_integer_t>(v)); }
    bool Int64(std::int64_t v) { return Put(static_cast<json::number_integer_t>(v)); }
    bool Uint(unsigned v) { return Put(static_cast<json::number_unsigned_t>(v)); }
    bool Uint64(std::uint64_t v) { return Put(static_cast<json::number_unsigned_t>(v)); }
    bool Double(double v) { return Put(v); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        if (!ToNumber(std::string_view(text, length), [this](auto v) { return Put(v); }))
            return Stop(Failure::OutOfRange);
        return true;
    }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        if (!IsUtf8(std::string_view(text, length)))
            return Stop(Failure::BadText);
        Count();
        out_.AddTextString(text, length);
        return true;
    }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        const std::string_view key(text, length);
        if (!IsUtf8(key))
            return Stop(Failure::BadText);
        Level& top = levels_.back();
        if (Repeated(top, key)) {
            duplicate_ = key;
            return Stop(Failure::DuplicateKey);
        }
        out_.AddTextKey(text, length);
        top.key = key;
        top.hasKey = true;
        return true;
    }
    bool StartObject() { return Open(false); }
    bool EndObject(rapidjson::SizeType) { return Close(); }
    bool StartArray() { return Open(true); }
    bool EndArray(rapidjson::SizeType) { return Close(); }

    Failure failure() const { return failure_; }
    const std::string& path() const { return path_; }
    // Where the next value goes, once the tokenizer stopped on a fault of
    // its own.
    void NoteSyntaxError() {
        failure_ = Failure::Syntax;
        path_ = Path();
    }

  private:
    struct Level {
        bool array = false;
        bool hasKey = false;
        std::string_view key;   // the member being read, once hasKey
        std::size_t count = 0;  // elements of an array so far
        // The keys of a large object, once it has many: a look through
        // them all for each new key would take quadratic time.
        std::unique_ptr<std::unordered_set<std::string_view>> keys;
    };

    // An element of an array counts from the moment it starts.
    void Count() {
        if (!levels_.empty() && levels_.back().array)
            ++levels_.back().count;
    }
    template <typename V>
    bool Put(V v) {
        Count();
        if constexpr (std::is_same_v<V, double>)
            out_.AddFloat(v);
        else if constexpr (std::is_signed_v<V>)
            out_.AddInteger(v);
        else
            out_.AddUnsigned(v);
        return true;
    }
    bool Repeated(Level& top, std::string_view key) {
        const std::span<const reflect::JsonMember> members = out_.OpenMembers();
        constexpr std::size_t kFew = 16;
        if (members.size() < kFew) {
            return std::any_of(members.begin(), members.end(),
                               [key](const reflect::JsonMember& m) { return m.key == key; });
        }
        if (!top.keys) {
            top.keys = std::make_unique<std::unordered_set<std::string_view>>();
            for (const reflect::JsonMember& m : members)
                top.keys->insert(m.key);
        }
        return !top.keys->insert(key).second;
    }
    bool Open(bool array) {
        if (levels_.size() >= ContentJsonMaxNesting)
            return Stop(Failure::TooDeep);
        Count();
        if (array)
            out_.StartArray();
        else
            out_.StartObject();
        Level& level = levels_.emplace_back();
        level.array = array;
        return true;
    }
    bool Close() {
        out_.End();
        levels_.pop_back();
        return true;
    }
    bool Stop(Failure failure) {
        failure_ = failure;
        path_ = Path();
        return false;
    }
    // Where the next value goes: the member being read, or the array
    // element about to be added.
    std::string Path() const {
        std::string path;
        for (std::size_t i = 0; i < levels_.size(); ++i) {
            const Level& level = levels_[i];
            // An array with a container open inside is at its last element;
            // the innermost one is at the element about to come.
            const bool inner = i + 1 < levels_.size();
            if (level.array) {
                path += fmt::format("[{}]", level.count - (inner ? 1 : 0));
            } else if (!inner && failure_ == Failure::DuplicateKey) {
                AppendKey(path, duplicate_);
            } else if (level.hasKey) {
                AppendKey(path, level.key);
            }
        }
        return path;
    }
    // A plain key after a dot, any other quoted in brackets: ["a b"].
    static void AppendKey(std::string& path, std::string_view key) {
        const bool plain = !key.empty() && std::all_of(key.begin(), key.end(), [](unsigned char c) {
            return std::isalnum(c) || c == '_';
        });
        if (plain) {
            if (!path.empty())
                path += '.';
            path += key;
        } else {
            path += "[" +
                    Excerpt(json(std::string(key)).dump(-1, ' ', false, json::error_handler_t::replace), 40) +
                    "]";
        }
    }

    reflect::JsonDocument::Builder& out_;
    std::vector<Level> levels_;
    Failure failure_ = Failure::None;
    std::string_view duplicate_;
    std::string path_;
};

// "line L, column C" of byte `position` (counted from 1).
std::string LineAndColumn(std::string_view text, std::size_t position) {
    position = std::min(position, text.size() + 1);
    std::size_t line = 1, lineStart = 0;
    for (std::size_t i = 0; i < position && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return fmt::format("line {}, column {}", line, position - lineStart);
}

bool IsNumberChar(char c) {
    return std::strchr("0123456789+-.eE", c) != nullptr && c != '\0';
}

// End of the number that starts at `start`.
std::size_t NumberEnd(std::string_view text, std::size_t start) {
    std::size_t end = std::min(start, text.size());
    while (end < text.size() && IsNumberChar(text[end]))
        ++end;
    return end;
}

// What stands at `offset`, for "got ...": the end, a NUL byte, or a short
// quote of the token there (escaped, so a message stays one line).
std::string WhatIsAt(std::string_view text, std::size_t offset) {
    if (offset >= text.size())
        return "the end of the text";
    if (text[offset] == '\0')
        return "a NUL byte";
    std::size_t end = offset + 1;
    // A control character or a mark of the syntax is quoted alone: it is
    // what stands wrong there.
    const bool alone =
        static_cast<unsigned char>(text[offset]) < 0x20 || std::strchr(",:[]{}\"", text[offset]);
    while (!alone && end < text.size() && end - offset < 24 && !std::strchr(" \t\r\n,:[]{}\"", text[end]))
        ++end;
    std::string quoted = json(std::string(text.substr(offset, end - offset)))
                             .dump(-1, ' ', false, json::error_handler_t::replace);
    return "'" + quoted.substr(1, quoted.size() - 2) + (end - offset >= 24 ? "...'" : "'");
}

// Where a string that failed the UTF-8 check went wrong: the string's
// closing quote is just before `after`. The first ill-formed byte, or the
// \u escape that names half a surrogate pair; with the fault's wording.
std::pair<std::size_t, const char*> FindBadText(std::string_view text, std::size_t after) {
    std::size_t close = std::min(after, text.size());
    while (close > 0 && text[close - 1] != '"')
        --close;
    std::size_t open = close > 0 ? close - 1 : 0;
    // The opening quote is the first quote before it that no backslash escapes.
    while (open > 0) {
        --open;
        if (text[open] != '"')
            continue;
        std::size_t slashes = 0;
        while (open > slashes && text[open - 1 - slashes] == '\\')
            ++slashes;
        if (slashes % 2 == 0)
            break;
    }
    for (std::size_t i = open + 1; i < close;) {
        if (text[i] == '\\') {
            if (ByteAt(text, i + 1) == 'u') {
                unsigned code = 0;
                const char* digits = text.data() + i + 2;
                std::from_chars(digits, digits + std::min<std::size_t>(4, text.size() - (i + 2)), code, 16);
                if (code >= 0xD800 && code <= 0xDBFF) {
                    i += 12;  // a whole pair: the tokenizer checked the second half
                    continue;
                }
                if (code >= 0xDC00 && code <= 0xDFFF)
                    return {i, "expected \\uDC00..\\uDFFF only right after \\uD800..\\uDBFF, got it alone"};
                i += 6;
                continue;
            }
            i += 2;
            continue;
        }
        const std::size_t n = Utf8SequenceAt(text, i);
        if (n == 0)
            return {i, "expected UTF-8 text, got an ill-formed byte sequence"};
        i += n;
    }
    return {open, "expected UTF-8 text, got an ill-formed byte sequence"};
}

// What the tokenizer's own fault at `offset` means, in the loader's terms.
std::string SyntaxFault(rapidjson::ParseErrorCode code, std::string_view text, std::size_t offset) {
    const std::string got = WhatIsAt(text, offset);
    switch (code) {
        case rapidjson::kParseErrorDocumentEmpty:
        case rapidjson::kParseErrorValueInvalid:
            return "expected a value (an object, array, string, number, true, false or null), got " + got;
        case rapidjson::kParseErrorDocumentRootNotSingular:
            return "expected the end of the text after the value, got " + got;
        case rapidjson::kParseErrorObjectMissName:
            return "expected a key (a string in double quotes), got " + got;
        case rapidjson::kParseErrorObjectMissColon:
            return "expected ':' after the key, got " + got;
        case rapidjson::kParseErrorObjectMissCommaOrCurlyBracket:
            return "expected ',' or '}' after a member of an object, got " + got;
        case rapidjson::kParseErrorArrayMissCommaOrSquareBracket:
            return "expected ',' or ']' after an element of an array, got " + got;
        case rapidjson::kParseErrorStringUnicodeEscapeInvalidHex:
            return "expected four hex digits after \\u, got " + WhatIsAt(text, offset + 2);
        case rapidjson::kParseErrorStringUnicodeSurrogateInvalid:
            return "expected \\uD800..\\uDBFF to be followed by \\uDC00..\\uDFFF, got " +
                   WhatIsAt(text, offset + 6);
        case rapidjson::kParseErrorStringEscapeInvalid:
            if (offset < text.size() && static_cast<unsigned char>(text[offset]) < 0x20)
                return "expected control characters in a string as escapes (\\n, \\t, \\u0001), got " + got;
            return "expected an escape (\\\" \\\\ \\/ \\b \\f \\n \\r \\t or \\u and four hex digits), got " +
                   WhatIsAt(text, offset);
        case rapidjson::kParseErrorStringMissQuotationMark:
            return "expected the closing '\"' of a string, got " + got;
        case rapidjson::kParseErrorStringInvalidEncoding:
            return "expected UTF-8 text, got an ill-formed byte sequence";
        case rapidjson::kParseErrorNumberMissFraction:
            return "expected digits after the decimal point, got " + got;
        case rapidjson::kParseErrorNumberMissExponent:
            return "expected digits in the exponent, got " + got;
        default:
            return "expected JSON, got " + got;
    }
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The message for a parse of `text` that stopped at `offset` with `code`.
Error Fault(std::string_view text, const std::string& path, DocumentBuilder& builder,
            rapidjson::ParseErrorCode code, std::size_t offset) {
    if (code != rapidjson::kParseErrorTermination)
        builder.NoteSyntaxError();
    // The tokenizer's own range check stops at the number's first byte; its
    // text then says what it was, as for one the builder refused.
    const Failure failure =
        code == rapidjson::kParseErrorNumberTooBig ? Failure::OutOfRange : builder.failure();
    const std::string where = builder.path().empty() ? std::string() : builder.path() + ": ";
    switch (failure) {
        case Failure::OutOfRange: {
            const std::size_t end = NumberEnd(text, offset);
            return MakeError("{}: {}expected a number within the range of a 64-bit float, got {} ({})", path,
                             where, Excerpt(text.substr(offset, end - offset), 40), LineAndColumn(text, end));
        }
        case Failure::DuplicateKey:
            return MakeError("{}: {}: expected each key once in an object, got it twice", path,
                             builder.path());
        case Failure::TooDeep:
            return MakeError("{}: {}expected at most {} levels of nested arrays and objects", path, where,
                             ContentJsonMaxNesting);
        case Failure::BadText: {
            const auto [at, fault] = FindBadText(text, offset);
            return MakeError("{}: invalid JSON: parse error at {}: {}{}", path, LineAndColumn(text, at + 1),
                             fault, builder.path().empty() ? "" : " (in " + builder.path() + ")");
        }
        default:
            return MakeError("{}: invalid JSON: parse error at {}: {}{}", path,
                             LineAndColumn(text, offset + 1), SyntaxFault(code, text, offset),
                             builder.path().empty() ? "" : " (in " + builder.path() + ")");
    }
}

// The tokenizer refuses some numbers that are in range (a zero with an
// exponent above 308, an integer of over 300 digits just below the largest
// double). Such a number at `offset` of `text` is written over with the same
// value in a form it takes (no longer, padded with spaces); false when the
// number really is out of range.
bool RewriteInRange(std::string& text, std::size_t offset) {
    const std::size_t end = NumberEnd(text, offset);
    double value = 0;
    const auto isFloat = [&value](auto v) {
        value = static_cast<double>(v);
        return std::is_same_v<decltype(v), double>;
    };
    if (end == offset || !ToNumber(std::string_view(text).substr(offset, end - offset), isFloat))
        return false;
    char form[40];
    const auto written = std::to_chars(form, form + sizeof form, value);
    if (written.ec != std::errc())
        return false;
    std::string replacement(form, written.ptr);
    if (replacement.find_first_of(".e") == std::string::npos)
        replacement += ".0";  // still a float
    if (replacement.size() > end - offset)
        return false;
    replacement.resize(end - offset, ' ');
    text.replace(offset, end - offset, replacement);
    return true;
}

// A byte order mark is allowed and skipped, as the library allows it.
std::size_t ByteOrderMarkSize(std::string_view text) {
    return text.substr(0, 3) == kByteOrderMark ? 3 : 0;
}

// Tokenizes the builder's text (of `size` bytes) in place: strings are
// decoded over their own text, which the document keeps, so none is copied.
// On failure, `code` and `offset` say what stopped it and where.
bool Tokenize(reflect::JsonDocument::Builder& out, DocumentBuilder& builder, std::size_t size,
              rapidjson::ParseErrorCode& code, std::size_t& offset) {
    const std::size_t skip = ByteOrderMarkSize(std::string_view(out.Text(), size));
    rapidjson::InsituStringStream stream(out.Text() + skip);
    rapidjson::Reader reader;
    const rapidjson::ParseResult result = reader.Parse<ContentTokenizerFlags>(stream, builder);
    offset = skip + (result ? stream.Tell() : result.Offset());
    code = result.Code();
    if (!result)
        return false;
    // The tokenizer takes a NUL byte for the end (the text ends with one);
    // one inside the text is a fault like any other stray byte.
    if (offset == size)
        return true;
    code = rapidjson::kParseErrorDocumentRootNotSingular;
    return false;
}

Result<reflect::JsonDocument> Parse(std::string_view text, const std::string& path) {
    std::string rewritten;  // the text with numbers rewritten, once one is
    for (;;) {
        // In a copy, so that `text` stays as it was, for messages.
        reflect::JsonDocument::Builder out{
            std::string(rewritten.empty() ? text : std::string_view(rewritten))};
        DocumentBuilder builder(out);
        rapidjson::ParseErrorCode code = rapidjson::kParseErrorNone;
        std::size_t offset = 0;
        if (Tokenize(out, builder, text.size(), code, offset))
            return out.Finish();
        if (code == rapidjson::kParseErrorNumberTooBig) {
            if (rewritten.empty())
                rewritten = text;
            if (RewriteInRange(rewritten, offset))
                continue;
        }
        return Fault(text, path, builder, code, offset);
    }
}

}  // namespace

Result<reflect::JsonDocument> ParseContentDocument(std::string_view text, const std::string& path) {
    return Parse(text, path);
}

Result<reflect::JsonDocument> ReadContentDocument(const std::filesystem::path& root,
                                                  const std::string& path) {
    if (root.empty()) {
        // Never the working folder: a library without a folder reads nothing.
        return MakeError("{}: no content folder was given to this engine", path);
    }
    const std::filesystem::path full = root / path;
    std::error_code ec;
    const auto status = std::filesystem::status(full, ec);
    if (ec || !std::filesystem::exists(status))
        return MakeError("{}: expected a content file at {}, found none", path, full.string());
    if (!std::filesystem::is_regular_file(status))
        return MakeError("{}: expected a content file at {}, found something else", path, full.string());
    // The path is checked for what it says; a link inside the folder could
    // still lead anywhere, so what it really names must lie inside too.
    const std::filesystem::path realRoot = std::filesystem::canonical(root, ec);
    const std::filesystem::path real = ec ? std::filesystem::path() : std::filesystem::canonical(full, ec);
    if (ec)
        return MakeError("{}: the file at {} could not be read ({})", path, full.string(), ec.message());
    const std::filesystem::path inside = real.lexically_relative(realRoot);
    if (inside.empty() || *inside.begin() == "..")
        return MakeError("{}: expected a content file inside the content folder; {} leads outside it", path,
                         full.string());
    Result<std::string> text = ReadFile(real);
    if (!text)
        return MakeError("{}: the file at {} could not be read", path, full.string());
    {
        // The text read is the document's own: no copy, as long as it parses.
        const std::size_t size = text->size();
        reflect::JsonDocument::Builder out(std::move(*text));
        DocumentBuilder builder(out);
        rapidjson::ParseErrorCode code = rapidjson::kParseErrorNone;
        std::size_t offset = 0;
        if (Tokenize(out, builder, size, code, offset))
            return out.Finish();
    }
    // That text is now partly decoded over; messages (and numbers the
    // tokenizer refuses but are in range) need it as written. What is read
    // again is parsed whole, so a file changed meanwhile is reported, or
    // read, as it now is.
    const Result<std::string> again = ReadFile(real);
    if (!again)
        return MakeError("{}: the file at {} could not be read", path, full.string());
    return Parse(*again, path);
}

namespace {
Result<nlohmann::json> AsJson(const Result<reflect::JsonDocument>& document) {
    if (!document)
        return document.failure();
    return reflect::ToJson(document->Root());
}
}  // namespace

Result<nlohmann::json> ParseContentJson(std::string_view text, const std::string& path) {
    return AsJson(ParseContentDocument(text, path));
}

Result<nlohmann::json> ReadContentJson(const std::filesystem::path& root, const std::string& path) {
    return AsJson(ReadContentDocument(root, path));
}

std::string ShortJson(const nlohmann::json& value) {
    // A long string alone is cut before the dump, so a huge value is not
    // copied whole only to be cut.
    if (value.is_string() && value.get_ref<const std::string&>().size() > 60)
        return "\"" + Excerpt(value.get_ref<const std::string&>(), 56) + "\"...";
    return Excerpt(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), 60);
}

std::string ShortJson(const reflect::JsonValue& value) {
    if (value.is_string() && value.str().size() > 60)
        return "\"" + Excerpt(value.str(), 56) + "\"...";
    // Messages only: the value is rendered as the library renders it.
    return ShortJson(reflect::ToJson(value));
}

}  // namespace engine::content
