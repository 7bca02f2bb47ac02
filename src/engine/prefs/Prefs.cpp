/*
 * Moves named values between a JSON file and two in-memory maps. Open flushes the old file, resets
 * the state and runs Load, which puts each entry into values_ when ValueOfEntry can decode it and
 * into unreadable_ as JSON text when it cannot. Keys are brought to valid UTF-8 before a lookup or
 * store, and a key sits in at most one of the maps. Changes only set dirty_; Flush merges both
 * maps into one object and replaces the file, unless writable_ is false.
 */
#include "engine/prefs/Prefs.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <vector>

#include "engine/core/AtomicFile.h"
#include "engine/core/EngineContext.h"
#include "engine/core/FileRead.h"
#include "engine/core/JsonError.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

using nlohmann::json;

// Length of the well-formed UTF-8 sequence starting at s[i], or 0. Rejects
// overlong forms, surrogates and code points above U+10FFFF, as the JSON
// writer does.
size_t Utf8SequenceLength(std::string_view s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80)
        return 1;
    size_t length = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        // The second byte carries extra limits. E0 9F BF would be U+07FF, which fits in two bytes,
        // so E0 needs at least A0; ED A0 80 would be U+D800, the first surrogate, so ED stops at
        // 9F.
        if (b0 == 0xE0)
            lo = 0xA0;
        if (b0 == 0xED)
            hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        // F0 90 80 80 is U+10000, the first code point that needs four bytes, and F4 8F BF BF is
        // U+10FFFF, the last one.
        if (b0 == 0xF0)
            lo = 0x90;
        if (b0 == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    // Must come before the reads below, which would run past the end when the text stops in the
    // middle of a sequence.
    if (i + length > s.size())
        return 0;
    if (byte(i + 1) < lo || byte(i + 1) > hi)
        return 0;
    for (size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    }
    return length;
}

bool IsValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const size_t n = Utf8SequenceLength(s, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

// Every byte that starts no well-formed sequence becomes U+FFFD. The file
// can only hold valid UTF-8, so keys and values are kept in that form in
// memory too: what a Get returns is what a reload returns.
std::string ReplaceInvalidUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 8);
    for (size_t i = 0; i < s.size();) {
        const size_t n = Utf8SequenceLength(s, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Steps over one byte, not a whole broken sequence, so nothing valid after it is
            // swallowed: E2 82 41 gives U+FFFD twice and then A.
            ++i;
        } else {
            out.append(s.substr(i, n));
            i += n;
        }
    }
    return out;
}

// JSON has no literal for these; they travel as strings.
constexpr const char* kNaN = "NaN";
constexpr const char* kInfinity = "Infinity";
constexpr const char* kNegativeInfinity = "-Infinity";

json FloatToJson(float value) {
    if (std::isnan(value))
        return kNaN;
    if (std::isinf(value))
        return value > 0 ? kInfinity : kNegativeInfinity;
    // The shortest text that reads back as this float, so the file shows 0.1
    // rather than the widened 0.10000000149011612.
    return std::strtod(fmt::format("{}", value).c_str(), nullptr);
}

// Leaves out untouched when it returns false. Whole numbers are accepted, and the three strings
// must match exactly, case included.
bool FloatFromJson(const json& j, float& out) {
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s == kNaN) {
            out = std::numeric_limits<float>::quiet_NaN();
        } else if (s == kInfinity) {
            out = std::numeric_limits<float>::infinity();
        } else if (s == kNegativeInfinity) {
            out = -std::numeric_limits<float>::infinity();
        } else {
            return false;
        }
        return true;
    }
    if (!j.is_number())
        return false;
    const double d = j.get<double>();
    constexpr double kMax = std::numeric_limits<float>::max();
    // Halfway between the largest float and the next power of two: anything
    // below it rounds to a finite float.
    constexpr double kOverflow = 3.4028235677973366e38;
    // 1e39 is refused here, so its entry is kept as unreadable text instead of turning into
    // infinity.
    if (std::fabs(d) >= kOverflow)
        return false;
    // FloatToJson writes the largest float as 3.4028235e+38, which as a double lies slightly above
    // kMax (about 3.40282347e38). Clamping gives back the same float and avoids casting a double
    // outside the float range.
    if (std::fabs(d) > kMax) {
        out = static_cast<float>(d > 0 ? kMax : -kMax);
    } else {
        out = static_cast<float>(d);
    }
    return true;
}

}  // namespace

Prefs::Prefs(const std::filesystem::path& dataDir) {
    Open(dataDir);
}

Prefs::~Prefs() {
    Flush();
}

bool Prefs::Open(const std::filesystem::path& dataDir) {
    // Has to run before path_ and the maps change, so that the old values go to the old path.
    Flush();
    values_.clear();
    unreadable_.clear();
    // These flags describe the file being left; a failed read or write there must not carry over
    // to the next one.
    dirty_ = false;
    writable_ = true;
    writeFailureLogged_ = false;
    path_ = dataDir / FileName;
    return Load();
}

namespace {

using StoredValue = std::variant<int32_t, float, std::string>;

// What reading the file found.
struct PrefsDocument {
    enum class State { Read, Damaged, Unreadable } state = State::Read;
    json root = json::object();
    std::string bytes;    // the file's bytes, when damaged
    std::string warning;  // the whole warning line, unless read
};

PrefsDocument ReadPrefsDocument(const std::filesystem::path& path) {
    PrefsDocument document;
    const auto unreadable = [&](std::string warning) {
        document.state = PrefsDocument::State::Unreadable;
        document.warning = std::move(warning);
        return document;
    };
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // Checked before ec, because a missing file may set an error code as well. It is no failure:
    // the state stays Read with an empty root, and there is no warning.
    if (status.type() == std::filesystem::file_type::not_found)
        return document;
    if (ec)
        return unreadable(
            fmt::format("Preferences file \"{}\" could not be read ({}); playing on with empty preferences, "
                        "which are not "
                        "saved, so the file stays as it is",
                        path.string(), ec.message()));
    if (status.type() != std::filesystem::file_type::regular)
        return unreadable(fmt::format(
            "Preferences file \"{}\" is not a regular file; playing on with empty preferences, which are not "
            "saved, so the file stays as it is",
            path.string()));
    Result<std::string> text = ReadFile(path);
    if (!text)
        return unreadable(fmt::format(
            "Preferences file \"{}\" could not be opened ({}); playing on with empty preferences, which are "
            "not saved, so the file stays as it is",
            path.string(), text.code().message()));
    std::string problem;
    try {
        document.root = json::parse(*text);
        // Valid JSON can still have the wrong shape: [1, 2] parses and is then reported as an
        // array. Text that does not parse, an empty file included, throws and is handled below.
        if (!document.root.is_object())
            problem = fmt::format("expected a JSON object of keys, found {}", document.root.type_name());
    } catch (const json::exception& e) {
        problem = JsonErrorText(e.what());
    }
    if (problem.empty())
        return document;
    document.state = PrefsDocument::State::Damaged;
    document.root = json::object();
    document.bytes = std::move(*text);
    document.warning = fmt::format("Preferences file \"{}\" is damaged ({}); starting with empty preferences",
                                   path.string(), problem);
    return document;
}

// One entry, {"int": n}, {"float": x} or {"string": s}; none for anything else.
std::optional<StoredValue> ValueOfEntry(const json& entry) {
    // Exactly one member is required, since {"int": 1, "float": 2} would leave the type open.
    if (!entry.is_object() || entry.size() != 1)
        return std::nullopt;
    const auto member = entry.begin();
    const std::string& type = member.key();
    const json& value = member.value();
    if (type == "int" && value.is_number_integer()) {
        // An unsigned number is compared as uint64_t, because 18446744073709551615 would become -1
        // as int64_t and pass. 2147483647 is accepted, 2147483648 is not, and -2147483648 still
        // fits.
        const bool inRange =
            value.is_number_unsigned()
                ? value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                : value.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                      value.get<int64_t>() <= std::numeric_limits<int32_t>::max();
        if (!inRange)
            return std::nullopt;
        return static_cast<int32_t>(value.get<int64_t>());
    }
    if (type == "float") {
        float f = 0;
        if (!FloatFromJson(value, f))
            return std::nullopt;
        return f;
    }
    if (type == "string" && value.is_string())
        return value.get<std::string>();
    return std::nullopt;
}

void WarnUnreadableEntries(const std::filesystem::path& path, const std::vector<std::string>& keys) {
    std::string names;
    for (size_t i = 0; i < keys.size() && i < 5; ++i) {
        names += (i ? ", \"" : "\"") + Excerpt(keys[i]) + "\"";
    }
    if (keys.size() > 5)
        names += fmt::format(" and {} more", keys.size() - 5);
    Log::Warning(
        "Preferences file \"{}\": skipped {} entries that are not {{\"int\": 32-bit whole number}}, "
        "{{\"float\": number}} or {{\"string\": text}}; they stay in the file as they are: {}",
        path.string(), keys.size(), names);
}

}  // namespace

std::string Prefs::KeepDamagedCopy(const std::string& bytes) {
    std::filesystem::path copy = path_;
    copy += ".damaged";
    if (const Status kept = WriteFileAtomically(copy, bytes); !kept) {
        // Load calls this before the store can change, so the flag stops a later Flush from
        // overwriting the only copy of the bytes.
        writable_ = false;
        return fmt::format(
            "; its bytes could not be kept ({}), so it is left as it is and these preferences "
            "are not saved",
            kept.error());
    }
    return fmt::format("; its bytes are kept as \"{}\"", copy.string());
}

// Fills the maps without clearing them, so it relies on Open having emptied them and set writable_
// first.
bool Prefs::Load() {
    PrefsDocument document = ReadPrefsDocument(path_);
    switch (document.state) {
        case PrefsDocument::State::Read:
            break;
        case PrefsDocument::State::Damaged:
            // Written over only once its bytes are safe elsewhere.
            Log::Warning(document.warning + KeepDamagedCopy(document.bytes));
            return false;
        case PrefsDocument::State::Unreadable:
            Log::Warning(document.warning);
            writable_ = false;
            return false;
    }
    // A bad entry costs only itself: the rest of the store is kept, and so
    // is the entry, for a later build that may read it.
    std::vector<std::string> kept;
    for (const auto& [key, entry] : document.root.items()) {
        if (std::optional<StoredValue> value = ValueOfEntry(entry)) {
            values_[key] = std::move(*value);
        } else {
            // Kept as text that Flush parses again; dump produced it, so that parse succeeds.
            unreadable_[key] = entry.dump();
            kept.push_back(key);
        }
    }
    if (!kept.empty())
        WarnUnreadableEntries(path_, kept);
    return true;
}

// Compares the key as given, so callers must pass it in its valid UTF-8 form.
bool Prefs::ForgetUnreadable(std::string_view key) {
    const auto it = unreadable_.find(key);
    if (it == unreadable_.end())
        return false;
    unreadable_.erase(it);
    return true;
}

template <typename T>
const T* Prefs::Find(std::string_view key) const {
    auto it = IsValidUtf8(key) ? values_.find(key) : values_.find(ReplaceInvalidUtf8(key));
    if (it == values_.end())
        return nullptr;
    // Null for a value of another type too, which is how the getters come to their default. The
    // pointer aims into the map and dies with the entry, so they copy from it at once.
    return std::get_if<T>(&it->second);
}

template <typename T>
void Prefs::Set(std::string_view key, T value) {
    std::string storedKey = IsValidUtf8(key) ? std::string(key) : ReplaceInvalidUtf8(key);
    // Dropping the unread entry first keeps the key from being in both maps.
    if (ForgetUnreadable(storedKey))
        dirty_ = true;
    auto it = values_.find(storedKey);
    if (it == values_.end()) {
        values_.emplace(std::move(storedKey), Value(std::move(value)));
        dirty_ = true;
        return;
    }
    Value next(std::move(value));
    // Setting an equal value leaves the store clean, so doing it every frame causes no write. The
    // variant compares the type as well: float 1 over int 1 is a change. So is NaN over NaN, since
    // NaN equals nothing.
    if (it->second != next) {
        it->second = std::move(next);
        dirty_ = true;
    }
}

// Looks at values_ only, so an entry that could not be read counts as absent although the file
// still has it.
bool Prefs::HasKey(std::string_view key) const {
    return IsValidUtf8(key) ? values_.contains(key) : values_.contains(ReplaceInvalidUtf8(key));
}

void Prefs::DeleteKey(std::string_view key) {
    // Without this, a deleted key that could not be read would be written back by the next Flush.
    if (ForgetUnreadable(IsValidUtf8(key) ? std::string(key) : ReplaceInvalidUtf8(key)))
        dirty_ = true;
    auto it = IsValidUtf8(key) ? values_.find(key) : values_.find(ReplaceInvalidUtf8(key));
    if (it == values_.end())
        return;
    values_.erase(it);
    dirty_ = true;
}

void Prefs::DeleteAll() {
    values_.clear();
    unreadable_.clear();
    // Dirty even when already empty, so a damaged file is replaced too.
    dirty_ = true;
}

int32_t Prefs::GetInt(std::string_view key, int32_t defaultValue) const {
    const auto* v = Find<int32_t>(key);
    return v ? *v : defaultValue;
}

// Types are not converted: after SetInt("a", 1), GetFloat("a", 2) returns 2.
float Prefs::GetFloat(std::string_view key, float defaultValue) const {
    const auto* v = Find<float>(key);
    return v ? *v : defaultValue;
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto* v = Find<std::string>(key);
    return v ? *v : std::string(defaultValue);
}

void Prefs::SetInt(std::string_view key, int32_t value) {
    Set(key, value);
}

void Prefs::SetFloat(std::string_view key, float value) {
    Set(key, value);
}

void Prefs::SetString(std::string_view key, std::string_view value) {
    // The JSON writer throws on invalid UTF-8, so a bad value is repaired here, before Flush meets
    // it.
    if (IsValidUtf8(value)) {
        Set(key, std::string(value));
        return;
    }
    Log::Warning(
        "Preferences: the text stored under \"{}\" is not valid UTF-8; invalid bytes were replaced by U+FFFD",
        ReplaceInvalidUtf8(key));
    Set(key, ReplaceInvalidUtf8(value));
}

bool Prefs::Flush() {
    // An in-memory store has an empty path and reports success, though it stays dirty after a
    // change.
    if (!dirty_ || path_.empty())
        return true;
    // The file that could not be read is never written over; once it is
    // gone, nothing is lost by writing.
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is missing still counts as
    // present.
    if (!writable_ && !std::filesystem::exists(std::filesystem::symlink_status(path_, ec)))
        writable_ = true;
    if (!writable_) {
        if (!writeFailureLogged_)
            Log::Error("Preferences not saved: \"{}\" could not be read at start and is left as it was",
                       path_.string());
        writeFailureLogged_ = true;
        return false;
    }

    json root = json::object();
    for (const auto& [key, text] : unreadable_)
        root[key] = json::parse(text);
    for (const auto& [key, value] : values_) {
        if (const auto* i = std::get_if<int32_t>(&value)) {
            // The double braces make an object, {"int": 5}; single ones would make the array
            // ["int", 5].
            root[key] = {{"int", *i}};
        } else if (const auto* f = std::get_if<float>(&value)) {
            root[key] = {{"float", FloatToJson(*f)}};
        } else {
            root[key] = {{"string", std::get<std::string>(value)}};
        }
    }
    const std::string text = root.dump(2) + "\n";

    if (const Status written = WriteFileAtomically(path_, text); !written) {
        // The store stays dirty and the next frame retries; one line per
        // failing stretch is enough.
        if (!writeFailureLogged_)
            Log::Error("Preferences not saved: {}", written.error());
        writeFailureLogged_ = true;
        return false;
    }
    dirty_ = false;
    writeFailureLogged_ = false;
    return true;
}

Prefs& Prefs::Current() {
    return EngineContext::Require().Get<Prefs>();
}

}  // namespace engine
