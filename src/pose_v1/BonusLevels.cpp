/*
 * Turns the bonus-level record into JSON text and back, and registers its types for reflection.
 * Reading parses the text, then checks each known key with ReadInt or ReadBool while filling a
 * fresh record. The first wrong value ends the read with an error, so a caller never receives a
 * half-filled record.
 */
#include "pose_v1/BonusLevels.h"

#include <cstdint>
#include <limits>

#include <fmt/format.h>

namespace pose_v1 {

LIMBER_REFLECT_STRUCT(BonusLevelData);
LIMBER_REFLECT_STRUCT(BonusLevel);
LIMBER_REFLECT_CLASS(BonusLevels, engine::content::DataAsset);

void BonusLevelData::Reflect(engine::reflect::Registrar<BonusLevelData>& r) {
    r.Field("totalOpened", &BonusLevelData::totalOpened);
    r.Field("opened", &BonusLevelData::opened);
}

void BonusLevel::Reflect(engine::reflect::Registrar<BonusLevel>& r) {
    r.Field("bonusLevel", &BonusLevel::bonusLevel);
    r.Field("skipped", &BonusLevel::skipped);
    r.Field("allBonusLevels", &BonusLevel::allBonusLevels);
}

void BonusLevels::Reflect(engine::reflect::Registrar<BonusLevels>& r) {
    r.AssetMenu("Configs/BonusLevels", "BonusLevels");
    r.Field("bonusLevel", &BonusLevels::bonusLevel);
}

std::string ToJsonText(const BonusLevel& record) {
    // The ordered type keeps keys as inserted; plain nlohmann::json would sort them and put
    // allBonusLevels first.
    nlohmann::ordered_json levels = nlohmann::ordered_json::array();
    for (const BonusLevelData& level : record.allBonusLevels)
        levels.push_back({{"totalOpened", level.totalOpened}, {"opened", level.opened}});
    nlohmann::ordered_json j;
    j["bonusLevel"] = record.bonusLevel;
    j["skipped"] = record.skipped;
    j["allBonusLevels"] = std::move(levels);
    return j.dump();
}

namespace {
// A whole number that fits an int; floats with no fraction count, as any
// JSON writer may spell 3 as 3.0.
bool ReadInt(const nlohmann::json& j, int& out) {
    if (j.is_number_integer()) {
        // The parser stores non-negative integers as unsigned, so 3 is read here and -3 below.
        // Reading a huge value as int64_t could wrap it into a number that looks valid.
        if (j.is_number_unsigned()) {
            const auto v = j.get<uint64_t>();
            if (v > static_cast<uint64_t>(std::numeric_limits<int>::max()))
                return false;
            out = static_cast<int>(v);
            return true;
        }
        const auto v = j.get<int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return false;
        out = static_cast<int>(v);
        return true;
    }
    if (j.is_number_float()) {
        const double v = j.get<double>();
        // The range test comes first because casting an out-of-range double to an integer is
        // undefined. It is written as a negation so that NaN fails too. 3.0 survives the round
        // trip through int64_t; 3.5 becomes 3, differs and is refused.
        if (!(v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) ||
            v != static_cast<double>(static_cast<int64_t>(v)))
            return false;
        out = static_cast<int>(v);
        return true;
    }
    return false;
}

// An absent key counts as success and leaves the target at its default. A key holding null is
// present, so it goes to the reader, and ReadInt and ReadBool both refuse it.
template <typename Read>
bool ReadKey(const nlohmann::json& object, const char* key, Read&& read) {
    const auto it = object.find(key);
    return it == object.end() || read(*it);
}

// No conversion is made: 0, 1 and the string "true" are refused.
bool ReadBool(const nlohmann::json& j, bool& out) {
    if (!j.is_boolean())
        return false;
    out = j.get<bool>();
    return true;
}
}  // namespace

engine::Result<BonusLevel> BonusLevelFromJsonText(const std::string& text) {
    // With exceptions off, a syntax error gives a discarded value, which has to be tested before
    // anything else.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded())
        return engine::Error{"not JSON text"};
    // Valid JSON such as 3 or [] gets this far but has no keys to read.
    if (!j.is_object())
        return engine::Error{"expected an object"};
    BonusLevel record;
    if (!ReadKey(j, "bonusLevel", [&](const nlohmann::json& v) { return ReadInt(v, record.bonusLevel); }))
        return engine::Error{"bonusLevel: expected a whole number"};
    if (!ReadKey(j, "skipped", [&](const nlohmann::json& v) { return ReadBool(v, record.skipped); }))
        return engine::Error{"skipped: expected true or false"};
    // A missing list is no error and leaves the record's list empty.
    const auto levels = j.find("allBonusLevels");
    if (levels != j.end()) {
        if (!levels->is_array())
            return engine::Error{"allBonusLevels: expected an array"};
        // Errors carry this index, counted from 0: a bad flag in the second entry is reported at
        // allBonusLevels[1].opened.
        for (size_t i = 0; i < levels->size(); ++i) {
            const nlohmann::json& entry = (*levels)[i];
            // Made anew for each entry, so a key that one entry lacks gets its default, not the
            // previous entry's value.
            BonusLevelData data;
            if (!entry.is_object())
                return engine::MakeError("allBonusLevels[{}]: expected an object", i);
            if (!ReadKey(entry, "totalOpened",
                         [&](const nlohmann::json& v) { return ReadInt(v, data.totalOpened); }))
                return engine::MakeError("allBonusLevels[{}].totalOpened: expected a whole number", i);
            if (!ReadKey(entry, "opened", [&](const nlohmann::json& v) { return ReadBool(v, data.opened); }))
                return engine::MakeError("allBonusLevels[{}].opened: expected true or false", i);
            record.allBonusLevels.push_back(data);
        }
    }
    return record;
}

}  // namespace pose_v1
