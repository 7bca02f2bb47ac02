#pragma once
// Progress of the bonus levels: a data asset wrapping one BonusLevel record,
// which is what the preferences store keeps (as JSON text, see
// SaveAndWriteUtility). Content: {"type": "BonusLevels", "fields":
// {"bonusLevel": {"bonusLevel": 0, "skipped": false, "allBonusLevels": [...]}}}.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/DataAsset.h"
#include "engine/core/Result.h"
#include "engine/reflect/Reflect.h"

namespace pose_v1 {

struct BonusLevelData {
    int totalOpened = 0;
    bool opened = false;

    bool operator==(const BonusLevelData&) const = default;
    static void Reflect(engine::reflect::Registrar<BonusLevelData>& r);
};

struct BonusLevel {
    // The index last saved.
    int bonusLevel = 0;
    // Nothing sets it; kept in the stored form.
    bool skipped = false;
    std::vector<BonusLevelData> allBonusLevels;

    bool operator==(const BonusLevel&) const = default;
    static void Reflect(engine::reflect::Registrar<BonusLevel>& r);
};

// The stored form: compact JSON with the keys in field order,
// {"bonusLevel":0,"skipped":false,"allBonusLevels":[{"totalOpened":0,"opened":false}]}.
std::string ToJsonText(const BonusLevel& record);
// Parses the stored form. Keys it lacks keep their defaults and keys it does
// not know are ignored; text that is not JSON, or a known key of the wrong
// kind, is an error saying what was expected where.
engine::Result<BonusLevel> BonusLevelFromJsonText(const std::string& text);

class BonusLevels : public engine::content::DataAsset {
  public:
    BonusLevel bonusLevel;

    static void Reflect(engine::reflect::Registrar<BonusLevels>& r);
};

}  // namespace pose_v1
