/*
 * Keeps the run's shadow quality and sample count in two variables shared by the static accessors.
 */
#include "engine/render/QualitySettings.h"

#include "engine/render/GraphicsDevice.h"

namespace engine {
namespace {
ShadowQuality gShadows = ShadowQuality::All;
int gSamples = 0;
}  // namespace

ShadowQuality QualitySettings::Shadows() {
    return gShadows;
}
void QualitySettings::SetShadows(ShadowQuality quality) {
    gShadows = quality;
}
int QualitySettings::AntiAliasing() {
    return gSamples;
}
void QualitySettings::SetAntiAliasing(int samples) {
    // 3 becomes 2, 6 becomes 4 and 16 becomes 8; negative values become 0, the automatic choice.
    gSamples = samples <= 0 ? 0 : samples >= 8 ? 8 : samples >= 4 ? 4 : samples >= 2 ? 2 : 1;
}
int QualitySettings::EffectiveAntiAliasing() {
    if (gSamples > 0)
        return gSamples;
    return gl::Device::IsSoftware() ? 1 : 4;
}

}  // namespace engine
