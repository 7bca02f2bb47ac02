#pragma once
// GLSL sources of the built-in shaders (GL 3.3 core).
#include <cstdint>

namespace engine::shaders {

// Meshes and sprites: lit or unlit, blob shadows, alpha test, bends, each
// part a switch of the program (a gl::ShaderVariants set of SurfaceSwitch
// bits, named by SurfaceSwitchNames in bit order).
extern const char* const SurfaceVertex;
extern const char* const SurfaceFragment;
enum SurfaceSwitch : uint32_t {
    SurfaceTexture = 1u << 0,
    SurfaceAlphaTest = 1u << 1,
    SurfaceLit = 1u << 2,
    SurfaceShadows = 1u << 3,
    SurfaceSpecular = 1u << 4,
    SurfaceRim = 1u << 5,
    SurfacePremultiply = 1u << 6,
    SurfaceFlat = 1u << 7,
    SurfaceCurved = 1u << 8,        // the "Curved" shader's bend (vertex stage)
    SurfaceCurvedOffset = 1u << 9,  // the "CurvedOffset" shader's bend (vertex stage)
};
inline constexpr const char* SurfaceSwitchNames[] = {"TEXTURE",  "ALPHA_TEST",   "LIT",         "SHADOWS",
                                                     "SPECULAR", "RIM",          "PREMULTIPLY", "FLAT",
                                                     "CURVED",   "CURVED_OFFSET"};
// The shadow mask: caster coverage and depth across the light, one
// instanced rectangle per caster blended with MAX into the mask.
extern const char* const ShadowBlobVertex;
extern const char* const ShadowBlobFragment;
// Depth only (the translucent pre-pass).
extern const char* const DepthFragment;
// Camera-facing ribbons with a rounded shading across their width.
extern const char* const RibbonVertex;
extern const char* const RibbonFragment;
// Instanced camera-facing particles.
extern const char* const ParticleVertex;
extern const char* const ParticleFragment;
// The background gradient, one full-screen triangle.
extern const char* const BackgroundVertex;
extern const char* const BackgroundFragment;
// A texture over the whole target (with BackgroundVertex): the window
// showing the screen image; SCALED #defined when their sizes differ.
extern const char* const PresentFragment;
// User interface in pixels: coloured, textured or signed-distance text
// quads; SLOTS (1, 2, 4 or 8) #defined to the textures the program samples.
extern const char* const UiVertex;
extern const char* const UiFragment;

// Blob shadow casters the mask takes, and its size in texels.
inline constexpr int MaxShadowBlobs = 64;
inline constexpr int ShadowMaskSize = 256;

}  // namespace engine::shaders
