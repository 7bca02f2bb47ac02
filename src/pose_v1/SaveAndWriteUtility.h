#pragma once
// Keeps the progress of the bonus levels in the preferences store, under
// "_levelDataReference", as the JSON text of the data asset's BonusLevel
// record (see BonusLevels.h for the form). Nothing in the game calls Save or
// LoadFromPrefs yet; the finish panel and the rewards step only hold it.
//
// Save changes the data asset in memory (the index last saved, and the
// entry it names when that is in the list) and stores the whole record.
// LoadFromPrefs reads one entry from what is stored, never from the asset,
// and hands it back closed (opened false, totalOpened 0) when it was stored
// opened; the stored text is left as it is. Stored text that cannot be read
// (not JSON, or of another shape) gives a fresh entry and a warning naming
// the key, and is left as it is too.
#include <string>

#include "framework/di/InjectedMono.h"
#include "pose_v1/BonusLevels.h"
#include "ui/ISaveAndWriteUtility.h"

namespace pose_v1 {

class SaveAndWriteUtility : public framework::InjectedMono, public ui::ISaveAndWriteUtility {
  public:
    static constexpr const char* PrefsKey = "_levelDataReference";

    void Save(BonusLevelData levelReference, int levelIndex);
    BonusLevelData LoadFromPrefs(int index);

    BonusLevels* LevelDataReference() const { return levelDataReference.Get(); }
    // The last JSON text written by Save.
    const std::string& JsonString() const { return _jsonString; }

    static void Reflect(engine::reflect::Registrar<SaveAndWriteUtility>& r);

  private:
    engine::Ref<BonusLevels> levelDataReference;
    std::string _jsonString;
};

}  // namespace pose_v1
