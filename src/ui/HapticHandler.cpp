/*
 * Asks for the haptics setting at every call, so nothing is cached here.
 */
#include "ui/HapticHandler.h"

#include "engine/sdk/Sdks.h"
#include "ui/SettingsHandler.h"

namespace ui {

void HapticHandler::SmallHaptic() {
    if (SettingsHandler::IsHaptic())
        engine::sdk::Sdks::Current().haptics.LightImpact();
}

}  // namespace ui
