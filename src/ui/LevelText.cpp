/*
 * Writes the scene progression's count into the label on its own entity at scene start; later
 * changes of the count are not followed.
 */
#include "ui/LevelText.h"

#include <fmt/format.h>

#include "bootstrap/SceneProgression.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"

namespace ui {

LIMBER_REFLECT_CLASS(LevelText, bootstrap::ProgressionMono);

void LevelText::Reflect(engine::reflect::Registrar<LevelText>& r) {
    r.Field("_usePrefix", &LevelText::_usePrefix);
    r.Get("_text", &LevelText::_text);
}

void LevelText::OnSyncStart() {
    // Both are needed, the Text to write to and the progression to read; without either, the label
    // keeps the text it already had.
    if (!_text || !_sceneProgression) {
        engine::Log::Error("LevelText on '{}' needs a Text on its entity and the scene's SceneProgression",
                           GetEntity()->Name());
        return;
    }
    // The counter starts at 1: the first level is labelled LEVEL 1.
    const int level = _sceneProgression->TotalFinishedScenes();
    _text->SetText(_usePrefix ? fmt::format("LEVEL {}", level) : fmt::format("{}", level));
}

}  // namespace ui
