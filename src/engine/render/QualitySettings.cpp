#include "engine/render/QualitySettings.h"

namespace engine {
namespace {
ShadowQuality gShadows = ShadowQuality::All;
int gSamples = 4;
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
    gSamples = samples >= 8 ? 8 : samples >= 4 ? 4 : samples >= 2 ? 2 : 1;
}

}  // namespace engine
