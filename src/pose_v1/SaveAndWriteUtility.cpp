/*
 * Save updates the data asset and stores its whole record as one JSON text; LoadFromPrefs parses
 * that text and returns a copy of one entry. Since each save writes the full record, the other
 * levels' entries are stored as the asset holds them at that moment.
 */
#include "pose_v1/SaveAndWriteUtility.h"

#include <fmt/format.h>

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

namespace pose_v1 {

LIMBER_REFLECT_CLASS(SaveAndWriteUtility, framework::InjectedMono);

void SaveAndWriteUtility::Reflect(engine::reflect::Registrar<SaveAndWriteUtility>& r) {
    r.Field("levelDataReference", &SaveAndWriteUtility::levelDataReference);
}

void SaveAndWriteUtility::Save(BonusLevelData levelReference, int levelIndex) {
    BonusLevels* asset = levelDataReference.Get();
    if (!asset) {
        engine::Log::Error("SaveAndWriteUtility on '{}' has no levelDataReference: nothing is saved",
                           GetEntity()->Name());
        return;
    }
    // Diagnostic lines: the asset as "name (type)", the record and the list
    // by their types.
    engine::Log::Info(fmt::format("levelDataReference {} ({})", asset->Name(), engine::TypeNameOf(*asset)));
    engine::Log::Info("levelDataReference.bonusLevel pose_v1::BonusLevel");
    engine::Log::Info("levelDataReference.bonusLevel.allBonusLevels std::vector<pose_v1::BonusLevelData>");

    BonusLevel& record = asset->bonusLevel;
    // Recorded even when the index names no entry; the record is still stored below.
    record.bonusLevel = levelIndex;
    // With five entries, 0 to 4 update an entry, while -1 or 5 leaves the list unchanged.
    if (levelIndex >= 0 && static_cast<size_t>(levelIndex) < record.allBonusLevels.size()) {
        engine::Log::Info("levelDataReference.bonusLevel.allBonusLevels[i] pose_v1::BonusLevelData");
        BonusLevelData& entry = record.allBonusLevels[static_cast<size_t>(levelIndex)];
        entry.opened = levelReference.opened;
        entry.totalOpened = levelReference.totalOpened;
    }
    _jsonString = ToJsonText(record);
    engine::Prefs::Current().SetString(PrefsKey, _jsonString);
}

BonusLevelData SaveAndWriteUtility::LoadFromPrefs(int index) {
    engine::Prefs& prefs = engine::Prefs::Current();
    // Nothing saved yet is a normal case, so it gives a default entry without the warning that
    // unreadable text causes.
    if (!prefs.HasKey(PrefsKey))
        return {};
    engine::Result<BonusLevel> record = BonusLevelFromJsonText(prefs.GetString(PrefsKey));
    if (!record) {
        engine::Log::Warning(
            "SaveAndWriteUtility: the stored \"{}\" cannot be read ({}); a fresh record is "
            "used and the stored text is kept",
            PrefsKey, record.error());
        return {};
    }
    BonusLevelData result;
    // An index outside the stored list leaves the default entry in place.
    if (index >= 0 && static_cast<size_t>(index) < record->allBonusLevels.size())
        result = record->allBonusLevels[static_cast<size_t>(index)];
    // Stored as opened with a total of 3, an entry comes back closed with 0; stored as closed with
    // a total of 3, it keeps the 3.
    if (result.opened) {
        result.opened = false;
        result.totalOpened = 0;
    }
    return result;
}

}  // namespace pose_v1
