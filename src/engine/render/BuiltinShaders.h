#pragma once
// GLSL sources of the built-in shaders (GL 3.3 core).
namespace engine::shaders {

// Meshes and sprites: lit or unlit by a uniform, blob shadows, alpha test.
extern const char* const SurfaceVertex;
extern const char* const SurfaceFragment;
// The shadow mask: caster coverage and depth across the light (run on the
// background's full-screen triangle).
extern const char* const ShadowMaskFragment;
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
// User interface in pixels: coloured, textured or signed-distance text quads.
extern const char* const UiVertex;
extern const char* const UiFragment;

// Blob shadow casters the mask takes, and its size in texels.
inline constexpr int MaxShadowBlobs = 64;
inline constexpr int ShadowMaskSize = 256;

}  // namespace engine::shaders
