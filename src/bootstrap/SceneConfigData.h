#pragma once
// The two level sequences of the game, one per game version, and the one
// chosen for this run. The asset is loaded once and shared, so the choice the
// first scene makes holds for every later scene of the run; it is never
// written back to the asset's file.
#include <vector>

#include "bootstrap/SceneReference.h"
#include "engine/content/DataAsset.h"
#include "engine/reflect/Reflect.h"

namespace bootstrap {

class SceneConfigData : public engine::content::DataAsset {
  public:
    // The sequence being played: one of the two lists itself, or null until
    // the first scene has chosen.
    const std::vector<SceneReference>* ActiveVersion() const { return _activeVersion; }
    void SetVersion(bool first) { _activeVersion = first ? &_firstVersion : &_secondVersion; }

    // A configuration built in code (tools, tests); keeps the choice made.
    void SetSequences(std::vector<SceneReference> first, std::vector<SceneReference> second) {
        _firstVersion = std::move(first);
        _secondVersion = std::move(second);
    }
    const std::vector<SceneReference>& FirstVersion() const { return _firstVersion; }
    const std::vector<SceneReference>& SecondVersion() const { return _secondVersion; }

    static void Reflect(engine::reflect::Registrar<SceneConfigData>& r);

  private:
    std::vector<SceneReference> _firstVersion;
    std::vector<SceneReference> _secondVersion;
    std::vector<SceneReference>* _activeVersion = nullptr;
};

}  // namespace bootstrap
