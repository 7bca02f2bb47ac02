#include "engine/render/RenderPipeline.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <iterator>
#include <unordered_map>

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/ShaderVariants.h"
#include "engine/render/ShadowMask.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/render/ViewCover.h"

namespace engine {
namespace {

RenderPipeline::CanvasPass& CanvasPassSlot() {
    static RenderPipeline::CanvasPass pass;
    return pass;
}

GLenum BlendFactor(int code) {
    switch (code) {
        case 0:
            return GL_ZERO;
        case 1:
            return GL_ONE;
        case 2:
            return GL_DST_COLOR;
        case 3:
            return GL_SRC_COLOR;
        case 4:
            return GL_ONE_MINUS_DST_COLOR;
        case 5:
            return GL_SRC_ALPHA;
        case 6:
            return GL_ONE_MINUS_SRC_COLOR;
        case 7:
            return GL_DST_ALPHA;
        case 8:
            return GL_ONE_MINUS_DST_ALPHA;
        case 9:
            return GL_SRC_ALPHA_SATURATE;
        case 10:
            return GL_ONE_MINUS_SRC_ALPHA;
        default:
            return GL_ONE;
    }
}

bool WritesDepth(const Material& m) {
    return m.HasProperty("_ZWrite") ? m.GetInt("_ZWrite") != 0 : !m.IsTranslucent();
}

// _ZTest 0: drawn over whatever stands in front (markers that must never
// sink into the floor or behind a limb).
bool TestsDepth(const Material& m) {
    return !m.HasProperty("_ZTest") || m.GetInt("_ZTest") != 0;
}

// Blending and depth writes as the material asks, with the usual alpha
// blend for translucent materials that set no factors of their own.
void ApplyMaterialState(const Material& m) {
    const bool translucent = m.IsTranslucent();
    const int src = m.HasProperty("_SrcBlend") ? m.GetInt("_SrcBlend") : (translucent ? 5 : 1);
    const int dst = m.HasProperty("_DstBlend") ? m.GetInt("_DstBlend") : (translucent ? 10 : 0);
    if (src == 1 && dst == 0) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(BlendFactor(src), BlendFactor(dst), GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    glDepthMask(WritesDepth(m) ? GL_TRUE : GL_FALSE);
    if (TestsDepth(m))
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
}

bool IsLitShader(const std::string& shader) {
    return shader == "Lit" || shader == "Transparent" || shader == "Curved" || shader == "CurvedOffset";
}

Vec3 ToVec3(const Color& c) {
    return {c.r, c.g, c.b};
}

struct DrawItem {
    Renderer* renderer = nullptr;
    const Material* material = nullptr;
    int queue = 0;
    int order = 0;
    float depth = 0;
    int64_t group = 0;  // translucent meshes drawn together (root instance id); 0: alone
    size_t index = 0;
};

// One quad of the quads program: the unit square's corners (-0.5..0.5)
// placed along two world axes from a centre, its texture rectangle and its
// colour, the texture's multiplier.
struct QuadInstance {
    Vec3 center;
    Vec3 axisX;
    Vec3 axisY;
    Vec4 uvRect;
    Vec4 color;
};

// A translucent draw: one item, or a hierarchy's meshes drawn together.
struct TranslucentUnit {
    std::vector<const DrawItem*> items;
    int queue = 0;
    int order = 0;
    float depth = 0;
    size_t index = 0;
    bool prepass = false;
};

}  // namespace

struct RenderPipeline::Impl {
    gl::ShaderVariants surfaces{"Surface", shaders::SurfaceVertex, shaders::SurfaceFragment,
                                std::vector<std::string>(std::begin(shaders::SurfaceSwitchNames),
                                                         std::end(shaders::SurfaceSwitchNames))};
    gl::ShaderProgram ribbon{"Ribbon", shaders::RibbonVertex, shaders::RibbonFragment};
    // Particles and plain textured sprites: one program and, drawn the same
    // way, one compiled state for both.
    gl::ShaderProgram quads{"Quads", shaders::QuadVertex, shaders::QuadFragment};
    gl::ShaderProgram background{"Background", shaders::BackgroundVertex, shaders::BackgroundFragment};

    gl::Handle emptyVao;
    gl::Handle ribbonVao, ribbonVbo;
    gl::Handle quadVao, cornerVbo, instanceVbo;
    gl::Handle maskTexture;
    ShadowMask mask;

    // This frame's world.
    std::vector<Renderer*> renderers;
    // Shadow casters in mask space (see ShadowMask), and the mask's frame.
    std::vector<Vec4> blobA, blobB;
    Vec3 maskU{1, 0, 0}, maskV{0, 1, 0};
    Vec4 maskRect{0, 0, 1, 1};
    float maskDepthBase = 0;
    bool maskReady = false;
    // The casters the mask texture holds: the same casters paint the same
    // mask, so a frame whose casters have not moved keeps the texture as it
    // is (an editor's still scene, a game between moves).
    std::vector<Vec4> drawnA, drawnB;
    Vec4 drawnRect{0.f};
    float drawnSoftness = -1.f;
    bool maskDrawn = false;
    Vec3 lightDir{0, -1, 0};
    Vec3 lightColor{1, 1, 1};
    float blobSoftness = 1.f;

    std::vector<RibbonVertex> ribbonScratch;
    std::vector<QuadInstance> quadScratch;
    std::vector<std::pair<float, const Particle*>> particleOrder;

    RenderStats* stats = nullptr;

    // The camera being drawn, for the surface programs: each program takes
    // these once per camera, the first time a draw of that camera uses it.
    struct CameraUniforms {
        Mat4 viewProjection{1.f};
        Vec3 skyColor{1, 1, 1};
        Vec3 groundColor{1, 1, 1};
        Vec3 position{0, 0, 0};
    } cameraUniforms;
    uint64_t cameraPass = 0;
    std::unordered_map<const gl::ShaderProgram*, uint64_t> programPass;

    ~Impl() {
        auto dropVao = [](gl::Handle& h) {
            if (h.Live())
                glDeleteVertexArrays(1, &h.id);
        };
        auto dropBuffer = [](gl::Handle& h) {
            if (h.Live())
                glDeleteBuffers(1, &h.id);
        };
        dropVao(emptyVao);
        dropVao(ribbonVao);
        dropVao(quadVao);
        dropBuffer(ribbonVbo);
        dropBuffer(cornerVbo);
        dropBuffer(instanceVbo);
        if (maskTexture.Live())
            glDeleteTextures(1, &maskTexture.id);
    }

    void CollectWorld() {
        renderers.clear();
        blobA.clear();
        blobB.clear();
        std::vector<Component*> found;
        for (const auto& scene : Runtime::Current().Scenes().Scenes())
            scene->CollectActive(Entity::IsA<Renderer>(), found);
        for (Component* c : found) {
            auto* r = static_cast<Renderer*>(c);
            if (r->IsActiveAndEnabled())
                renderers.push_back(r);
        }
        if (const Light* key = Light::Main()) {
            lightDir = key->Direction();
            lightColor = ToVec3(key->color) * key->intensity;
        } else {
            lightDir = Light::DefaultDirection();
            lightColor = {1.f, 0.97f, 0.92f};
        }
        const ShadowQuality quality = QualitySettings::Shadows();
        blobSoftness = quality == ShadowQuality::All ? 1.f : 0.f;
        if (quality == ShadowQuality::Disable)
            return;
        struct Caster {
            Vec3 a, b;
            float r;
        };
        std::vector<Caster> casters;
        for (Renderer* r : renderers) {
            auto* mr = dynamic_cast<MeshRenderer*>(r);
            if (!mr || !mr->castShadows || mr->DrawMaterial().IsTranslucent())
                continue;
            Caster c;
            if (!mr->ShadowCapsule(c.a, c.b, c.r))
                continue;
            if (static_cast<int>(casters.size()) >= ShadowMask::MaxCasters)
                break;
            casters.push_back(c);
        }
        if (casters.empty())
            return;
        // A frame across the light: u and v span the plane the casters are
        // projected onto, depth runs along the light.
        const Vec3 helper = std::abs(lightDir.y) < 0.99f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
        maskU = glm::normalize(glm::cross(helper, lightDir));
        maskV = glm::cross(lightDir, maskU);
        Vec2 lo(1e30f), hi(-1e30f);
        float depthLo = 1e30f;
        for (const Caster& c : casters) {
            for (const Vec3& p : {c.a, c.b}) {
                const Vec2 q{glm::dot(p, maskU), glm::dot(p, maskV)};
                lo = glm::min(lo, q - Vec2(c.r * 2.f + 0.2f));
                hi = glm::max(hi, q + Vec2(c.r * 2.f + 0.2f));
                depthLo = std::min(depthLo, glm::dot(p, lightDir) - c.r);
            }
        }
        maskRect = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
        maskDepthBase = depthLo;
        for (const Caster& c : casters) {
            blobA.emplace_back(glm::dot(c.a, maskU), glm::dot(c.a, maskV), glm::dot(c.a, lightDir) - depthLo,
                               c.r);
            blobB.emplace_back(glm::dot(c.b, maskU), glm::dot(c.b, maskV), glm::dot(c.b, lightDir) - depthLo,
                               0.f);
        }
    }

    // Paints the casters' coverage and depth and hands the rows that changed
    // to the mask texture.
    void RenderShadowMask() {
        maskReady = false;
        if (blobA.empty())
            return;
        if (maskDrawn && maskTexture.Live() && blobA == drawnA && blobB == drawnB && maskRect == drawnRect &&
            blobSoftness == drawnSoftness) {
            maskReady = true;
            return;
        }
        maskDrawn = false;
        const bool fresh = !maskTexture.Live();
        if (fresh) {
            GLuint tex = 0;
            glGenTextures(1, &tex);
            maskTexture.Set(tex);
        }
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, maskTexture.id);
        mask.Paint(blobA, blobB, maskRect, blobSoftness);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        if (fresh) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RG16F, ShadowMask::Size, ShadowMask::Size, 0, GL_RG, GL_FLOAT,
                         mask.Texels().data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
            const float border[4] = {0, 0, 0, 0};
            glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
        } else if (mask.ChangedFirstRow() < mask.ChangedEndRow()) {
            const int first = mask.ChangedFirstRow();
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, ShadowMask::Size, mask.ChangedEndRow() - first, GL_RG,
                            GL_FLOAT,
                            mask.Texels().data() + static_cast<size_t>(first) * ShadowMask::Size * 2);
        }
        maskReady = true;
        drawnA = blobA;
        drawnB = blobB;
        drawnRect = maskRect;
        drawnSoftness = blobSoftness;
        maskDrawn = true;
    }

    void EnsureBuffers() {
        if (!emptyVao.Live()) {
            GLuint id = 0;
            glGenVertexArrays(1, &id);
            emptyVao.Set(id);
        }
        if (!ribbonVao.Live()) {
            GLuint vao = 0, vbo = 0;
            glGenVertexArrays(1, &vao);
            glGenBuffers(1, &vbo);
            ribbonVao.Set(vao);
            ribbonVbo.Set(vbo);
            glBindVertexArray(vao);
            glBindBuffer(GL_ARRAY_BUFFER, vbo);
            const auto stride = static_cast<GLsizei>(sizeof(RibbonVertex));
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offsetof(RibbonVertex, position)));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offsetof(RibbonVertex, color)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offsetof(RibbonVertex, across)));
        }
        if (!quadVao.Live()) {
            GLuint vao = 0, vbos[2] = {0, 0};
            glGenVertexArrays(1, &vao);
            glGenBuffers(2, vbos);
            quadVao.Set(vao);
            cornerVbo.Set(vbos[0]);
            instanceVbo.Set(vbos[1]);
            glBindVertexArray(vao);
            const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
            glBindBuffer(GL_ARRAY_BUFFER, vbos[0]);
            glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
            glBindBuffer(GL_ARRAY_BUFFER, vbos[1]);
            const auto stride = static_cast<GLsizei>(sizeof(QuadInstance));
            const struct {
                GLint size;
                size_t offset;
            } fields[] = {{3, offsetof(QuadInstance, center)},
                          {3, offsetof(QuadInstance, axisX)},
                          {3, offsetof(QuadInstance, axisY)},
                          {4, offsetof(QuadInstance, uvRect)},
                          {4, offsetof(QuadInstance, color)}};
            for (GLuint i = 0; i < std::size(fields); ++i) {
                glEnableVertexAttribArray(i + 1);
                glVertexAttribPointer(i + 1, fields[i].size, GL_FLOAT, GL_FALSE, stride,
                                      reinterpret_cast<const void*>(fields[i].offset));
                glVertexAttribDivisor(i + 1, 1);
            }
        }
        glBindVertexArray(0);
    }

    void Clear(const Camera& camera) {
        glDepthMask(GL_TRUE);  // glClear leaves depth alone while writes are off
        switch (camera.clearFlags) {
            case CameraClearFlags::Skybox:
                // The gradient itself is drawn after the opaque geometry, only
                // where that left the cleared depth (see DrawBackground).
                glClear(GL_DEPTH_BUFFER_BIT);
                break;
            case CameraClearFlags::SolidColor:
                glClearColor(camera.backgroundColor.r, camera.backgroundColor.g, camera.backgroundColor.b,
                             camera.backgroundColor.a);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                break;
            case CameraClearFlags::Depth:
                glClear(GL_DEPTH_BUFFER_BIT);
                break;
            case CameraClearFlags::Nothing:
            default:
                break;
        }
    }

    // The background gradient at the far plane, behind everything drawn so
    // far: pixels already covered fail the depth test and cost nothing.
    void DrawBackground(const Camera& camera) {
        if (camera.clearFlags != CameraClearFlags::Skybox || !background.Use())
            return;
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        background.Set("u_top", ToVec3(camera.skyTop));
        background.Set("u_bottom", ToVec3(camera.skyBottom));
        glBindVertexArray(emptyVao.id);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glDepthMask(GL_TRUE);
        ++stats->drawCalls;
    }

    // True when an opaque box drawn by this camera fills its whole view, so
    // that the gradient behind it would not show anywhere.
    static bool BackgroundHidden(const Camera& camera, const std::vector<DrawItem>& opaque) {
        for (const DrawItem& item : opaque) {
            const auto* mr = dynamic_cast<const MeshRenderer*>(item.renderer);
            const Material& m = *item.material;
            Vec3 half;
            // It must leave its depth at every pixel it covers: no discarded
            // pixels, no bend moving it off its box, depth tested and written.
            if (!mr || !mr->BoxHalfExtents(half) || m.IsKeywordEnabled("_ALPHATEST_ON") ||
                BendSwitch(m) != 0 || !WritesDepth(m) || !TestsDepth(m))
                continue;
            if (BoxFillsView(camera, mr->GetTransform().LocalToWorldMatrix(), half))
                return true;
        }
        return false;
    }

    // The per-camera uniforms the surface programs take on their first use
    // in this camera.
    void PrepareSurface(const Camera& camera, const Mat4& viewProjection) {
        ++cameraPass;
        cameraUniforms.viewProjection = viewProjection;
        // Ambient light from the background: a hint of the sky above, of the
        // warm horizon below, mostly white so surfaces keep their colour.
        cameraUniforms.skyColor = glm::mix(Vec3(1.f), ToVec3(camera.skyTop), 0.35f) * 1.05f;
        cameraUniforms.groundColor = glm::mix(Vec3(1.f), ToVec3(camera.skyBottom), 0.5f) * 0.8f;
        cameraUniforms.position = camera.GetTransform().Position();
        if (maskReady) {
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, maskTexture.id);
            glActiveTexture(GL_TEXTURE0);
        }
    }

    // The surface program for a draw of `m`, made current with this
    // camera's uniforms; null when it cannot be built. Only the parts the
    // draw shows are in it: a part turned off by its strength (0 gloss, 0
    // rim) would add nothing to the colour.
    gl::ShaderProgram* UseSurface(const Material& m, const Texture2D* texture, bool receiveShadows,
                                  bool flatCulled) {
        gl::ShaderProgram& p = surfaces.Get(SurfaceSet(m, texture, receiveShadows, flatCulled));
        if (!p.Use())
            return nullptr;
        uint64_t& applied = programPass[&p];
        if (applied != cameraPass) {
            applied = cameraPass;
            const CameraUniforms& c = cameraUniforms;
            p.Set("u_viewProjection", c.viewProjection);
            p.Set("u_lightDir", lightDir);
            p.Set("u_lightColor", lightColor);
            p.Set("u_skyColor", c.skyColor);
            p.Set("u_groundColor", c.groundColor);
            p.Set("u_cameraPos", c.position);
            p.Set("u_mainTex", 0);
            p.Set("u_shadowStrength", 0.42f);
            p.Set("u_shadowMask", 1);
            p.Set("u_maskU", maskU);
            p.Set("u_maskV", maskV);
            p.Set("u_maskRect", Vec4(maskRect.x, maskRect.y, 1.f / maskRect.z, 1.f / maskRect.w));
            p.Set("u_maskDepthBase", maskDepthBase);
        }
        return &p;
    }

    // The switches (shaders::SurfaceSwitch) of the surface program a draw of
    // `m` needs.
    uint32_t SurfaceSet(const Material& m, const Texture2D* texture, bool receiveShadows,
                        bool flatCulled) const {
        uint32_t set = BendSwitch(m);
        if (texture)
            set |= shaders::SurfaceTexture;
        if (m.IsKeywordEnabled("_ALPHATEST_ON"))
            set |= shaders::SurfaceAlphaTest;
        if (m.IsKeywordEnabled("_ALPHAPREMULTIPLY_ON"))
            set |= shaders::SurfacePremultiply;
        if (IsLitShader(m.Shader())) {
            set |= shaders::SurfaceLit;
            if (receiveShadows && maskReady)
                set |= shaders::SurfaceShadows;
            if (m.GetFloat("_Glossiness", 0.3f) != 0.f)
                set |= shaders::SurfaceSpecular;
            if (m.GetFloat("_Rim", 0.35f) != 0.f)
                set |= shaders::SurfaceRim;
            if (flatCulled)
                set |= shaders::SurfaceFlat;
        }
        return set;
    }

    // How the vertex stage bends the surface of `m`, if it does.
    static uint32_t BendSwitch(const Material& m) {
        const std::string& shader = m.Shader();
        if (shader == "Curved")
            return shaders::SurfaceCurved;
        if (shader == "CurvedOffset")
            return shaders::SurfaceCurvedOffset;
        return 0;
    }

    // The curved-surface uniforms of the vertex stage.
    static void SetBend(gl::ShaderProgram& program, const Material& m) {
        if (BendSwitch(m) == 0)
            return;
        program.Set("u_bendCenter", Vec3(m.GetVector("_Center")));
        program.Set("u_bendDirection", Vec3(m.GetVector("_Direction")));
        program.Set("u_bendPower", m.GetFloat("_Power", 0.f));
        program.Set("u_bendOffset", m.GetFloat("_Offset", 0.f));
    }

    // Uses the surface program for the draw and sets its per-draw uniforms;
    // false when there is no program to draw with.
    // `flatCulled`: a mesh of flat faces drawn with back faces culled.
    bool SetSurfaceMaterial(const Material& m, const Color& tint, const Mat4& model, const Vec4& uvRect,
                            Texture2D* texture, bool receiveShadows, bool flatCulled) {
        gl::ShaderProgram* surface = UseSurface(m, texture, receiveShadows, flatCulled);
        if (!surface)
            return false;
        const Color base = m.GetColor();
        SetBend(*surface, m);
        surface->Set("u_model", model);
        surface->Set("u_normalMatrix", glm::transpose(glm::inverse(glm::mat3(model))));
        surface->Set("u_uvRect", uvRect);
        surface->Set("u_color", Vec4(base.r * tint.r, base.g * tint.g, base.b * tint.b, base.a * tint.a));
        surface->Set("u_glossiness", m.GetFloat("_Glossiness", 0.3f));
        surface->Set("u_rim", m.GetFloat("_Rim", 0.35f));
        surface->Set("u_cutoff", m.GetFloat("_Cutoff", 0.5f));
        if (texture)
            texture->Bind(0);
        return true;
    }

    // The depth pass of a translucent group draws with the program of its
    // colour pass, colour writes off: its depth is then exactly the colour
    // pass's, and the software rasteriser builds no program of its own for
    // it, only a small variant without the colour output.
    void DrawMesh(MeshRenderer& r, const Material& m) {
        glEnable(GL_CULL_FACE);
        if (!SetSurfaceMaterial(m, r.color, r.GetTransform().LocalToWorldMatrix(), Vec4(0, 0, 1, 1),
                                m.MainTexture(), r.receiveShadows, r.GetMesh().FlatFaces()))
            return;
        r.GetMesh().Draw();
        ++stats->drawCalls;
    }

    void DrawSprite(SpriteRenderer& r, const Material& m) {
        glDisable(GL_CULL_FACE);
        const Sprite* sprite = r.GetSprite();
        Texture2D* texture = m.MainTexture();
        Vec4 uv(0, 0, 1, 1);
        if (sprite) {
            texture = sprite->Texture();
            const Rect u = sprite->UvRect();
            uv = {u.x, u.y, u.width, u.height};
        }
        // A sprite that only tints its texture draws as one of the quads:
        // the same colour, from the same program the particles use.
        if (texture && SurfaceSet(m, texture, r.receiveShadows, false) == shaders::SurfaceTexture) {
            const Mat4 quad = r.QuadMatrix();
            const Color base = m.GetColor();
            quadScratch.clear();
            quadScratch.push_back(
                {Vec3(quad[3]), Vec3(quad[0]), Vec3(quad[1]), uv,
                 Vec4(base.r * r.color.r, base.g * r.color.g, base.b * r.color.b, base.a * r.color.a)});
            DrawQuads(texture);
            return;
        }
        if (!SetSurfaceMaterial(m, r.color, r.QuadMatrix(), uv, texture, r.receiveShadows, false))
            return;
        primitives::Quad({1, 1})->Draw();
        ++stats->drawCalls;
    }

    // Draws quadScratch with `texture`, culling off.
    void DrawQuads(Texture2D* texture) {
        if (quadScratch.empty() || !quads.Use())
            return;
        glDisable(GL_CULL_FACE);
        uint64_t& applied = programPass[&quads];
        if (applied != cameraPass) {
            applied = cameraPass;
            quads.Set("u_viewProjection", cameraUniforms.viewProjection);
            quads.Set("u_mainTex", 0);
        }
        if (texture)
            texture->Bind(0);
        glBindVertexArray(quadVao.id);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo.id);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadScratch.size() * sizeof(QuadInstance)),
                     quadScratch.data(), GL_STREAM_DRAW);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(quadScratch.size()));
        glBindVertexArray(0);
        ++stats->drawCalls;
    }

    void DrawLine(LineRenderer& r, const Material& m, const Vec3& eye, const Mat4& viewProjection) {
        r.BuildRibbon(eye, ribbonScratch);
        if (ribbonScratch.size() < 4 || !ribbon.Use())
            return;
        glDisable(GL_CULL_FACE);
        ribbon.Set("u_viewProjection", viewProjection);
        ribbon.Set("u_color", m.GetColor());
        ribbon.Set("u_lightColor", lightColor);
        glBindVertexArray(ribbonVao.id);
        glBindBuffer(GL_ARRAY_BUFFER, ribbonVbo.id);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ribbonScratch.size() * sizeof(RibbonVertex)),
                     ribbonScratch.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(ribbonScratch.size()));
        glBindVertexArray(0);
        ++stats->drawCalls;
    }

    void DrawParticles(ParticleSystem& ps, const Material& m, const Camera& camera) {
        if (ps.ParticleCount() == 0)
            return;
        const Transform& ct = camera.GetTransform();
        const Vec3 eye = ct.Position(), forward = ct.Forward();
        // Back to front, so blended dots layer correctly.
        particleOrder.clear();
        for (const Particle& p : ps.Particles())
            particleOrder.emplace_back(glm::dot(p.position - eye, forward), &p);
        std::sort(particleOrder.begin(), particleOrder.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        // Facing the camera; the material's colour tints each particle's.
        const Vec3 right = ct.Right(), up = ct.Up();
        const Color tint = m.GetColor();
        quadScratch.clear();
        for (const auto& [depth, p] : particleOrder) {
            const Color c = ps.ColorOf(*p);
            const float size = ps.SizeOf(*p);
            quadScratch.push_back({p->position, right * size, up * size, Vec4(0, 0, 1, 1),
                                   Vec4(c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a)});
        }
        DrawQuads(m.MainTexture() ? m.MainTexture() : TextureCache::Get("builtin:soft"));
    }

    void Draw(const DrawItem& item, const Camera& camera, const Mat4& viewProjection,
              bool depthPass = false) {
        const Material& m = *item.material;
        if (depthPass) {
            if (auto* mr = dynamic_cast<MeshRenderer*>(item.renderer))
                DrawMesh(*mr, m);
            return;
        }
        ApplyMaterialState(m);
        if (auto* mr = dynamic_cast<MeshRenderer*>(item.renderer))
            DrawMesh(*mr, m);
        else if (auto* sr = dynamic_cast<SpriteRenderer*>(item.renderer))
            DrawSprite(*sr, m);
        else if (auto* lr = dynamic_cast<LineRenderer*>(item.renderer))
            DrawLine(*lr, m, camera.GetTransform().Position(), viewProjection);
        else if (auto* ps = dynamic_cast<ParticleSystem*>(item.renderer))
            DrawParticles(*ps, m, camera);
    }

    // The camera's GL state and its clear, on the bound target.
    void BeginCamera(const Camera& camera) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        Clear(camera);
    }

    // The renderers on the camera's layers inside its frustum, split into
    // opaque and translucent draws. A translucent mesh with a depth pre-pass
    // is grouped with the rest of its hierarchy.
    void CollectDrawItems(const Camera& camera, const Mat4& viewProjection, std::vector<DrawItem>& opaque,
                          std::vector<DrawItem>& translucent) const {
        const FrustumPlanes frustum = PlanesFromMatrix(viewProjection);
        const Vec3 eye = camera.GetTransform().Position();
        const Vec3 forward = camera.GetTransform().Forward();
        for (size_t i = 0; i < renderers.size(); ++i) {
            Renderer* r = renderers[i];
            if (!MaskHasLayer(camera.cullingMask, r->GetEntity()->Layer()))
                continue;
            const Bounds bounds = r->WorldBounds();
            if (!TestPlanesAABB(frustum, bounds))
                continue;
            DrawItem item;
            item.renderer = r;
            item.material = &r->DrawMaterial();
            item.queue = item.material->EffectiveRenderQueue();
            item.order = r->sortingOrder;
            item.depth = glm::dot(bounds.center - eye, forward);
            item.index = i;
            if (item.material->IsTranslucent()) {
                if (dynamic_cast<MeshRenderer*>(r) && item.material->DepthPrepass())
                    item.group = r->GetTransform().Root()->GetEntity()->InstanceId();
                translucent.push_back(item);
            } else {
                opaque.push_back(item);
            }
        }
    }

    // Front to back within each queue, so hidden pixels are skipped early.
    void DrawOpaque(std::vector<DrawItem>& opaque, const Camera& camera, const Mat4& viewProjection) {
        std::stable_sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
            return a.queue != b.queue ? a.queue < b.queue : a.depth < b.depth;
        });
        for (const DrawItem& item : opaque)
            Draw(item, camera, viewProjection);
    }

    // Hierarchies first gathered into one unit each (at their mean depth),
    // then back to front. The units point into `translucent`, which must
    // outlive them.
    static std::vector<TranslucentUnit> SortTranslucent(const std::vector<DrawItem>& translucent) {
        std::vector<TranslucentUnit> units;
        std::unordered_map<int64_t, size_t> unitOfGroup;
        for (const DrawItem& item : translucent) {
            if (item.group != 0) {
                auto [it, added] = unitOfGroup.emplace(item.group, units.size());
                if (added) {
                    units.push_back({{}, item.queue, item.order, 0.f, item.index, true});
                }
                TranslucentUnit& u = units[it->second];
                u.items.push_back(&item);
                u.queue = std::min(u.queue, item.queue);
                u.order = std::max(u.order, item.order);
            } else {
                units.push_back({{&item}, item.queue, item.order, item.depth, item.index, false});
            }
        }
        for (TranslucentUnit& u : units) {
            if (!u.prepass)
                continue;
            float sum = 0;
            for (const DrawItem* item : u.items)
                sum += item->depth;
            u.depth = sum / static_cast<float>(u.items.size());
        }
        std::stable_sort(units.begin(), units.end(), [](const TranslucentUnit& a, const TranslucentUnit& b) {
            if (a.queue != b.queue)
                return a.queue < b.queue;
            if (a.order != b.order)
                return a.order < b.order;
            if (a.depth != b.depth)
                return a.depth > b.depth;
            return a.index < b.index;
        });
        return units;
    }

    // A grouped unit writes its depth first (colour off), so only its
    // nearest surface blends. Returns how many units were grouped.
    int DrawTranslucent(const std::vector<TranslucentUnit>& units, const Camera& camera,
                        const Mat4& viewProjection) {
        int groups = 0;
        for (const TranslucentUnit& u : units) {
            if (u.prepass) {
                ++groups;
                glDisable(GL_BLEND);
                glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
                glDepthMask(GL_TRUE);
                for (const DrawItem* item : u.items)
                    Draw(*item, camera, viewProjection, true);
                glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            }
            for (const DrawItem* item : u.items)
                Draw(*item, camera, viewProjection);
        }
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        return groups;
    }
};

RenderPipeline::RenderPipeline()
    : screen_(std::make_unique<RenderTexture>(Screen::Width(), Screen::Height(), 24,
                                              QualitySettings::EffectiveAntiAliasing())),
      impl_(std::make_unique<Impl>()) {
    screen_->SetName("Screen");
}

RenderPipeline::~RenderPipeline() {
    if (RenderTexture::ScreenImage() == screen_.get())
        RenderTexture::SetScreenImage(nullptr);
}

void RenderPipeline::SetWindowSize(int width, int height) {
    windowWidth_ = width;
    windowHeight_ = height;
}

void RenderPipeline::SetCanvasPass(CanvasPass pass) {
    CanvasPassSlot() = std::move(pass);
}

void RenderPipeline::RenderFrame() {
    stats_ = RenderStats{};
    impl_->stats = &stats_;
    screen_->SetSize(Screen::Width(), Screen::Height());
    screen_->SetSamples(QualitySettings::EffectiveAntiAliasing());
    // Drawn where the window shows it, a software rasteriser has no copy to
    // make each frame, and no program to build for the copy on the first.
    screen_->SetInWindow(windowWidth_ > 0 && screen_->Width() == windowWidth_ &&
                         screen_->Height() == windowHeight_);
    RenderTexture::SetScreenImage(screen_.get());
    if (!gl::Device::Available())
        return;
    const Ref<RenderTexture> previousActive(RenderTexture::Active());

    impl_->EnsureBuffers();
    impl_->CollectWorld();
    stats_.shadowCasters = static_cast<int>(impl_->blobA.size());
    impl_->RenderShadowMask();

    if (screen_->BindForDrawing()) {
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Cameras that draw into textures go first, so screen cameras may show them.
    std::vector<Camera*> cameras = Camera::AllCameras();
    std::stable_partition(cameras.begin(), cameras.end(),
                          [](const Camera* c) { return c->TargetTexture() != nullptr; });
    std::vector<Ref<Camera>> order(cameras.begin(), cameras.end());
    for (const Ref<Camera>& camera : order) {
        // A hook of an earlier camera may have removed this one.
        if (Camera* c = camera.Get(); c && c->IsActiveAndEnabled())
            RenderCamera(*c);
    }

    if (screen_->BindForDrawing()) {
        RenderTexture::SetActive(nullptr);
        if (CanvasPassSlot())
            stats_.uiDrawCalls += CanvasPassSlot()(nullptr, screen_->Width(), screen_->Height());
    }
    RenderTexture::SetActive(previousActive.Get());

    if (std::optional<std::filesystem::path> path = ScreenCapture::TakeRequest()) {
        std::unique_ptr<Texture2D> image = ScreenCapture::CaptureScreenshotAsTexture();
        const Status written =
            image ? ScreenCapture::WritePng(*image, *path) : Status(Error{"nothing has been rendered"});
        ScreenCapture::SetLastResult(written.ok());
        if (written)
            Log::Info("Screenshot written to {}", path->string());
        else
            Log::Error("Screenshot not written: {}", written.error());
    }
    gl::CheckErrors("RenderFrame");
}

void RenderPipeline::RenderCamera(Camera& camera) {
    Impl& impl = *impl_;
    const Ref<RenderTexture> targetRef(camera.TargetTexture());
    RenderTexture& target = targetRef ? *targetRef.Get() : *screen_;
    if (!target.BindForDrawing())
        return;
    ++stats_.cameras;
    RenderTexture::SetActive(targetRef.Get());
    impl.BeginCamera(camera);

    const Mat4 viewProjection = camera.ProjectionMatrix() * camera.WorldToCameraMatrix();
    std::vector<DrawItem> opaque, translucent;
    impl.CollectDrawItems(camera, viewProjection, opaque, translucent);

    impl.PrepareSurface(camera, viewProjection);
    impl.DrawOpaque(opaque, camera, viewProjection);
    if (!Impl::BackgroundHidden(camera, opaque))
        impl.DrawBackground(camera);
    // A software rasteriser starts drawing only when the queued commands are
    // handed to it: handing it the opaque pass now lets its threads draw that
    // while this thread queues the translucent pass and the interface. A GPU
    // gains nothing from it, and a tiling one would pay for it.
    if (gl::Device::IsSoftware())
        glFlush();
    stats_.translucentGroups =
        impl.DrawTranslucent(Impl::SortTranslucent(translucent), camera, viewProjection);

    // Canvases drawn for this camera belong to its image, before the hooks read it.
    if (CanvasPassSlot()) {
        RenderTexture* current = targetRef.WasBound() ? targetRef.Get() : screen_.get();
        if (current && current->BindForDrawing())
            stats_.uiDrawCalls += CanvasPassSlot()(&camera, current->Width(), current->Height());
    }

    RenderTexture::SetActive(targetRef.Get());
    camera.RunAfterRenderHooks();
    RenderTexture::SetActive(nullptr);
}

}  // namespace engine
