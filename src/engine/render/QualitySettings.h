#pragma once
// Run-wide rendering quality. Shadows are soft blobs under casters: off,
// hard-edged, or soft. The game asks for soft shadows at start-up.
namespace engine {

enum class ShadowQuality { Disable = 0, HardOnly = 1, All = 2 };

class QualitySettings {
  public:
    static ShadowQuality Shadows();
    static void SetShadows(ShadowQuality quality);
    // Samples per pixel of the screen image: 1 (off), 2, 4 or 8; other
    // positive values round down to the nearest of those. 0 (the default)
    // chooses: 4 on a GPU, 1 on a software renderer, where multisampling
    // costs more than the whole scene.
    static int AntiAliasing();
    static void SetAntiAliasing(int samples);
    // The samples the renderer uses now.
    static int EffectiveAntiAliasing();
};

}  // namespace engine
