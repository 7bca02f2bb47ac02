/*
 * Holds the GLSL text for the renderer's passes: surfaces, the shadow mask they sample, ribbons,
 * particles, the background, the final copy and the interface. Vertex and fragment sources are
 * joined by the names and types of their in and out variables, so both halves of a pair must
 * change together. The shadow mask has to be drawn before surfaces that use SHADOWS read it. GLSL
 * wants the #version line ahead of everything but blanks and comments, so switches must be defined
 * after it.
 */
#include "engine/render/BuiltinShaders.h"

namespace engine::shaders {

// The bend comes after the model matrix and before v_shadow, so shadows are looked up where the
// vertex ends up; the normal is not bent. With u_bendPower 0.01, CURVED moves a vertex 10 units
// from the centre by 1 x u_bendDirection, and CURVED_OFFSET with offset 5 lowers one 15 units away
// by 1. CURVED wins if both are defined. The FLAT weights 0.45, 0.15 and 0.7 repeat those in
// SurfaceFragment and must stay equal to them. Here u_maskRect.zw is one over the mask's size,
// while the ShadowBlob shaders take the size itself.
const char* const SurfaceVertex = R"(#version 330 core
// Switches as SurfaceFragment's; this stage reads LIT, SHADOWS, FLAT,
// CURVED and CURVED_OFFSET.
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_model;
uniform mat4 u_viewProjection;
uniform mat3 u_normalMatrix;
uniform vec4 u_uvRect;
// Curved surfaces (the "Curved" and "CurvedOffset" shaders): CURVED moves
// each vertex along u_bendDirection by u_bendPower x its squared distance
// from u_bendCenter; CURVED_OFFSET moves it down by u_bendPower x the square
// of how far it lies beyond u_bendOffset from the centre. World space
// throughout.
uniform vec3 u_bendCenter;
uniform vec3 u_bendDirection;
uniform float u_bendPower;
uniform float u_bendOffset;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_skyColor;
uniform vec3 u_groundColor;
uniform vec3 u_maskU;
uniform vec3 u_maskV;
uniform vec4 u_maskRect;     // xy: mask origin across the light, zw: 1 / its size
uniform float u_maskDepthBase;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
// Where the point falls on the shadow mask (xy) and how deep it lies along
// the light past the mask's nearest caster (z): linear in the world
// position, so interpolating them gives what the pixel would compute.
out vec3 v_shadow;
// FLAT (lit meshes whose triangles each have one normal at all three
// corners, drawn with back faces culled): the normal, and with it every
// part of the light that does not depend on the view, is the same across
// the triangle, so it is worked out per corner and not interpolated.
flat out vec3 v_flatNormal;
flat out vec3 v_ambient;        // the light shadows leave
flat out vec3 v_direct;         // the light shadows take
flat out float v_specularMask;  // the key light's edge on the highlight
void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
#if defined(CURVED)
    vec3 d = world.xyz - u_bendCenter;
    world.xyz += u_bendDirection * (u_bendPower * dot(d, d));
#elif defined(CURVED_OFFSET)
    float beyond = max(length(world.xyz - u_bendCenter) - u_bendOffset, 0.0);
    world.y -= u_bendPower * beyond * beyond;
#endif
    v_world = world.xyz;
    v_normal = u_normalMatrix * a_normal;
    v_uv = u_uvRect.xy + a_uv * u_uvRect.zw;
#ifdef SHADOWS
    v_shadow = vec3((vec2(dot(world.xyz, u_maskU), dot(world.xyz, u_maskV)) - u_maskRect.xy) * u_maskRect.zw,
                    dot(world.xyz, u_lightDir) - u_maskDepthBase);
#endif
#if defined(LIT) && defined(FLAT)
    vec3 n = normalize(v_normal);
    vec3 l = -u_lightDir;
    float wrap = clamp(dot(n, l) * 0.5 + 0.5, 0.0, 1.0);
    vec3 ambient = mix(u_groundColor, u_skyColor, n.y * 0.5 + 0.5);
    v_flatNormal = n;
    v_ambient = ambient * 0.45;
    v_direct = ambient * 0.15 + u_lightColor * (wrap * wrap * 0.7);
    v_specularMask = smoothstep(0.0, 0.2, dot(n, l));
#endif
    gl_Position = u_viewProjection * world;
}
)";

// In BlobLight, t is the depth behind the nearest caster: the shadow starts at 0.12, is full from
// 0.37 to 3 and is gone at 8. A cleared texel gives a hugely negative t and no coverage, so it
// stays lit. An alpha equal to u_cutoff passes the alpha test. Shade dims the highlight and the
// direct light but not the rim. Without FLAT the normal is turned on back faces, so both sides of
// a sheet are lit. PREMULTIPLY comes last so that highlight and rim are scaled by alpha too.
const char* const SurfaceFragment = R"(#version 330 core
// Switches (see SurfaceSwitch): TEXTURE, ALPHA_TEST, LIT, SHADOWS (lit
// only), SPECULAR and RIM (lit only; off where their strength is 0, which
// draws the same), PREMULTIPLY, FLAT (see SurfaceVertex).
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec3 v_shadow;
flat in vec3 v_flatNormal;
flat in vec3 v_ambient;
flat in vec3 v_direct;
flat in float v_specularMask;
uniform vec4 u_color;
uniform sampler2D u_mainTex;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_skyColor;
uniform vec3 u_groundColor;
uniform vec3 u_cameraPos;
uniform float u_glossiness;
uniform float u_rim;
uniform float u_cutoff;
uniform sampler2D u_shadowMask;
uniform float u_shadowStrength;
out vec4 fragColor;

#ifdef SHADOWS
// How much light reaches the pixel: the shadow mask holds, across the
// light, how much the casters cover and how deep along the light the
// nearest of them lies (negated, see ShadowBlobFragment). A point behind
// that depth is shadowed; one in front of it, or inside the caster that
// made it, is not; shadows fade with distance.
float BlobLight() {
    vec2 s = texture(u_shadowMask, v_shadow.xy).rg;
    float t = v_shadow.z + s.g;
    float fade = clamp((t - 0.12) / 0.25, 0.0, 1.0) * clamp(1.6 - t / 5.0, 0.0, 1.0);
    return 1.0 - s.r * fade * u_shadowStrength;
}
#endif

void main() {
#ifdef TEXTURE
    vec4 base = u_color * texture(u_mainTex, v_uv);
#else
    vec4 base = u_color;
#endif
#ifdef ALPHA_TEST
    if (base.a < u_cutoff) discard;
#endif
    vec3 rgb = base.rgb;
#ifdef LIT
    vec3 l = -u_lightDir;
    vec3 v = normalize(u_cameraPos - v_world);
#ifdef SHADOWS
    float shade = BlobLight();
#else
    float shade = 1.0;
#endif
#ifdef FLAT
    vec3 n = v_flatNormal;
    rgb = base.rgb * (v_ambient + v_direct * shade);
    float specularMask = v_specularMask;
#else
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    float wrap = clamp(dot(n, l) * 0.5 + 0.5, 0.0, 1.0);
    float diffuse = wrap * wrap;
    vec3 ambient = mix(u_groundColor, u_skyColor, n.y * 0.5 + 0.5);
    rgb = base.rgb * (ambient * (0.45 + 0.15 * shade) + u_lightColor * diffuse * 0.7 * shade);
    float specularMask = smoothstep(0.0, 0.2, dot(n, l));
#endif
#ifdef SPECULAR
    vec3 h = normalize(l + v);
    float specular = pow(max(dot(n, h), 0.0), mix(8.0, 96.0, u_glossiness)) * u_glossiness * specularMask;
    rgb += u_lightColor * specular * 0.35 * shade;
#endif
#ifdef RIM
    float rim = pow(1.0 - clamp(dot(n, v), 0.0, 1.0), 3.0) * u_rim;
    rgb += u_skyColor * rim * 0.5;
#endif
#endif
#ifdef PREMULTIPLY
    rgb *= base.a;
#endif
    fragColor = vec4(rgb, base.a);
}
)";

// Needs no vertex buffer: gl_VertexID 0 to 3 gives the corners (0,0), (1,0), (0,1), (1,1), the
// order of a triangle strip. The array length 64 equals MaxShadowBlobs, and an instance past it
// would read outside the arrays. The reach is the radius plus the fragment stage's pen and a small
// margin, so a change to pen must be made in both or soft edges get cut off. Radius 1 at softness
// 0.5 reaches 1.461.
const char* const ShadowBlobVertex = R"(#version 330 core
// One instance per caster: a rectangle across the light around its
// segment, as far out as its soft edge reaches (beyond that it covers
// nothing), in the mask's clip space.
uniform vec4 u_blobA[64];   // xy: segment start across the light, z: its depth, w: radius
uniform vec4 u_blobB[64];   // xy: segment end across the light, z: its depth
uniform vec4 u_maskRect;    // xy: origin, zw: size (world units across the light)
uniform float u_softness;
flat out vec4 v_a;
flat out vec4 v_b;
void main() {
    vec4 a = u_blobA[gl_InstanceID];
    vec4 b = u_blobB[gl_InstanceID];
    float r = a.w;
    float reach = r + r * (0.1 + 0.6 * u_softness) + 0.02 + 0.08 * u_softness + 1e-3;
    vec2 lo = min(a.xy, b.xy) - vec2(reach);
    vec2 hi = max(a.xy, b.xy) + vec2(reach);
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    vec2 p = mix(lo, hi, corner);
    v_a = a;
    v_b = b;
    gl_Position = vec4((p - u_maskRect.xy) / u_maskRect.zw * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const ShadowBlobFragment = R"(#version 330 core
// The mask is cleared to (0, -1e4) and blended with MAX, so each texel
// keeps the largest coverage and the nearest depth of the casters that
// cover it; depth is stored negated for that reason.
flat in vec4 v_a;
flat in vec4 v_b;
uniform vec4 u_maskRect;    // xy: origin, zw: size (world units across the light)
uniform float u_softness;
uniform float u_maskTexel;  // 1 / the mask's size in texels
out vec4 fragColor;
void main() {
    vec2 p = u_maskRect.xy + gl_FragCoord.xy * u_maskTexel * u_maskRect.zw;
    vec2 a = v_a.xy, b = v_b.xy;
    float r = v_a.w;
    vec2 ab = b - a;
    float h = clamp(dot(p - a, ab) / max(dot(ab, ab), 1e-8), 0.0, 1.0);
    float d = length(p - (a + ab * h));
    float pen = r * (0.1 + 0.6 * u_softness) + 0.02 + 0.08 * u_softness;
    float c = 1.0 - smoothstep(r - pen, r + pen, d);
    if (c <= 0.002) discard;
    fragColor = vec4(c, -mix(v_a.z, v_b.z, h), 0.0, 1.0);
}
)";

// Takes no inputs and discards nothing, so each pixel a triangle covers goes on to the depth test,
// including texels that an alpha test would have dropped. The colour it writes is constant.
const char* const DepthFragment = R"(#version 330 core
out vec4 fragColor;
void main() { fragColor = vec4(0.0); }
)";

// Positions are already in world space: there is no model matrix, and nothing here turns the
// ribbon, so whoever builds the vertices must make it face the camera.
const char* const RibbonVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;
layout(location = 2) in float a_across;
uniform mat4 u_viewProjection;
out vec4 v_color;
out float v_across;
void main() {
    v_color = a_color;
    v_across = a_across;
    gl_Position = u_viewProjection * vec4(a_position, 1.0);
}
)";

// The factor is 1.0 in the middle, 0.67 at across -1 and 0.43 at +1, so swapping the sign of
// a_across moves the bright side. The clamp and the max keep the square root's argument from going
// negative. The light's colour tints by only 30 percent, and alpha is left unshaded.
const char* const RibbonFragment = R"(#version 330 core
in vec4 v_color;
in float v_across;
uniform vec4 u_color;
uniform vec3 u_lightColor;
out vec4 fragColor;
void main() {
    // Shade across the width as if it were a round cord lit from above.
    float x = clamp(v_across, -1.0, 1.0);
    float bulge = sqrt(max(1.0 - x * x, 0.0));
    float light = 0.55 + 0.45 * bulge + 0.12 * (-x);
    vec4 c = v_color * u_color;
    fragColor = vec4(c.rgb * light * mix(vec3(1.0), u_lightColor, 0.3), c.a);
}
)";

// Corners are expected from -0.5 to 0.5, since adding 0.5 gives the texture coordinate. That makes
// a_centerSize.w the full width: at size 2, corner x 0.5 lies 1 unit to the camera's right.
const char* const ParticleVertex = R"(#version 330 core
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 a_centerSize;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProjection;
uniform vec3 u_cameraRight;
uniform vec3 u_cameraUp;
out vec2 v_uv;
out vec4 v_color;
void main() {
    vec3 world = a_centerSize.xyz + (u_cameraRight * a_corner.x + u_cameraUp * a_corner.y) * a_centerSize.w;
    v_uv = a_corner + 0.5;
    v_color = a_color;
    gl_Position = u_viewProjection * vec4(world, 1.0);
}
)";

// A plain product of particle colour, tint and texture, alpha included, with no lighting and no
// premultiplying, so the blend state has to suit straight alpha or a texture prepared otherwise.
const char* const ParticleFragment = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_mainTex;
uniform vec4 u_color;
out vec4 fragColor;
void main() {
    fragColor = v_color * u_color * texture(u_mainTex, v_uv);
}
)";

// Vertices 0, 1 and 2 land at (-1,-1), (3,-1) and (-1,3), a triangle that overhangs the screen, so
// v_uv runs from 0 to 1 over the visible part. Depth is 1, the far plane, so a strict less-than
// test against a freshly cleared depth buffer would reject it.
const char* const BackgroundVertex = R"(#version 330 core
out vec2 v_uv;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    v_uv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The vignette is centred slightly above the middle: a top corner darkens by about 8 percent and a
// bottom one by about 10. The noise depends only on the pixel's position, so it stays still
// between frames and shifts a channel by at most half an 8-bit step.
const char* const BackgroundFragment = R"(#version 330 core
in vec2 v_uv;
uniform vec3 u_top;
uniform vec3 u_bottom;
out vec4 fragColor;
void main() {
    float t = smoothstep(0.0, 1.0, v_uv.y);
    vec3 c = mix(u_bottom, u_top, t);
    // A gentle vignette, and a little noise so the gradient does not band.
    vec2 d = v_uv - vec2(0.5, 0.55);
    c *= 1.0 - 0.18 * dot(d, d);
    float n = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453);
    c += (n - 0.5) / 255.0;
    fragColor = vec4(c, 1.0);
}
)";

// The unscaled path ignores v_uv and the sampler's filter: pixel centre 0.5 truncates to texel 0.
// It therefore relies on a viewport that starts at the target's origin.
const char* const PresentFragment = R"(#version 330 core
// SCALED: the target differs in size from the image, which is filtered;
// otherwise each pixel copies its own texel.
in vec2 v_uv;
uniform sampler2D u_image;
out vec4 fragColor;
void main() {
#ifdef SCALED
    fragColor = texture(u_image, v_uv);
#else
    fragColor = texelFetch(u_image, ivec2(gl_FragCoord.xy), 0);
#endif
}
)";

// Pixel positions have their origin at the bottom left, as y is not flipped: on an 800 x 600
// screen (400, 300) maps to the centre. Slot and kind arrive as floats, and adding 0.5 before
// truncating rounds them, so 1.9999 still selects slot 2.
const char* const UiVertex = R"(#version 330 core
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_mode;
uniform vec2 u_screenSize;
out vec2 v_uv;
out vec4 v_color;
flat out int v_slot;
flat out int v_kind;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_slot = int(a_mode.x + 0.5);
    v_kind = int(a_mode.y + 0.5);
    gl_Position = vec4(a_position / u_screenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const UiFragment = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
flat in int v_slot;
flat in int v_kind;
uniform sampler2D u_tex0;
uniform sampler2D u_tex1;
uniform sampler2D u_tex2;
uniform sampler2D u_tex3;
uniform sampler2D u_tex4;
uniform sampler2D u_tex5;
uniform sampler2D u_tex6;
uniform sampler2D u_tex7;
out vec4 fragColor;
// SLOTS (1, 2, 4 or 8): how many textures the batch drawn uses. Every
// texture a program declares is sampled for every pixel on a software
// rasteriser, so a batch with one texture gets the program with one.
vec4 Sample(int slot, vec2 uv) {
#if SLOTS > 1
    if (slot == 1) return texture(u_tex1, uv);
#endif
#if SLOTS > 2
    if (slot == 2) return texture(u_tex2, uv);
    if (slot == 3) return texture(u_tex3, uv);
#endif
#if SLOTS > 4
    if (slot == 4) return texture(u_tex4, uv);
    if (slot == 5) return texture(u_tex5, uv);
    if (slot == 6) return texture(u_tex6, uv);
    if (slot == 7) return texture(u_tex7, uv);
#endif
    return texture(u_tex0, uv);
}
void main() {
    vec4 s = Sample(v_slot, v_uv);
    if (v_kind == 1) {
        // Signed distance text: 0.5 is the glyph edge; the edge is one
        // screen pixel wide whatever the size.
        float d = s.r;
        float w = max(fwidth(d), 1e-4) * 0.7;
        float a = smoothstep(0.5 - w, 0.5 + w, d);
        fragColor = vec4(v_color.rgb, v_color.a * a);
    } else {
        fragColor = v_color * s;
    }
}
)";

}  // namespace engine::shaders
