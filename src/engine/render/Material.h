#pragma once
// How a surface is drawn: a shader by name, a main colour and texture, named
// float, colour, vector and texture properties, keywords and a render queue.
//
// Shaders: "Lit" (soft key light, hemisphere ambient, rim, blob shadows),
// "Unlit", "Transparent" (lit, queue 3000), "Sprite" and "Particle" (unlit,
// queue 3000), "Line" (a shaded ribbon), and two lit curved surfaces that
// move vertices in world space around the point "_Center" (a vector, w
// unused): "Curved" along "_Direction" by "_Power" x the squared distance
// from the centre, "CurvedOffset" downwards by "_Power" x the square of the
// distance beyond "_Offset". Vertices move, so a mesh curves as finely as
// it is divided; culling still uses the unbent bounds. Properties the shaders read:
// "_Color" (the main colour), "_MainTex" (the main texture), "_Glossiness"
// (0..1, default 0.3), "_Rim" (0..1, default 0.35), "_Cutoff" (alpha test
// threshold, default 0.5), "_SrcBlend" / "_DstBlend" (blend factor codes:
// 0 zero, 1 one, 2 dst colour, 3 src colour, 4 1-dst colour, 5 src alpha,
// 6 1-src colour, 7 dst alpha, 8 1-dst alpha, 10 1-src alpha), "_ZWrite" and
// "_ZTest" (0: drawn over what stands in front).
// Keywords: "_ALPHATEST_ON" (discard below "_Cutoff"), "_ALPHAPREMULTIPLY_ON"
// (colour times alpha before blending). Other properties and keywords are
// kept for scripts that read them back.
//
// The render queue orders drawing: -1 takes the shader's own (2000 for
// opaque shaders, 3000 for translucent ones); anything above 2500 is drawn
// after all opaque geometry, back to front, blended.
#include <memory>
#include <string>
#include <vector>

#include "engine/content/DataAsset.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/reflect/Reflect.h"

namespace engine {

class Texture2D;

struct MaterialFloat {
    std::string name;
    float value = 0;
    static void Reflect(reflect::Registrar<MaterialFloat>& r);
};
struct MaterialColor {
    std::string name;
    Color value;
    static void Reflect(reflect::Registrar<MaterialColor>& r);
};
struct MaterialVector {
    std::string name;
    Vec4 value{0, 0, 0, 0};
    static void Reflect(reflect::Registrar<MaterialVector>& r);
};
struct MaterialTexture {
    std::string name;
    std::string path;  // a TextureCache name; `texture` wins when set
    Ref<Texture2D> texture;
    static void Reflect(reflect::Registrar<MaterialTexture>& r);
};

class Material : public content::DataAsset {
  public:
    static constexpr int QueueGeometry = 2000;
    static constexpr int QueueAlphaTest = 2450;
    static constexpr int QueueTransparent = 3000;
    static constexpr int QueueOpaqueLast = 2500;

    Material();
    explicit Material(std::string shader);
    // A copy of every setting and property (the name gets " (Instance)").
    std::unique_ptr<Material> Clone() const;

    const std::string& Shader() const { return shader_; }
    void SetShader(std::string shader) { shader_ = std::move(shader); }
    static bool IsKnownShader(const std::string& shader);
    static int ShaderQueue(const std::string& shader);

    Color GetColor() const { return color_; }
    void SetColor(const Color& c) { color_ = c; }
    Texture2D* MainTexture() const;
    void SetMainTexture(Texture2D* texture);

    bool HasProperty(const std::string& name) const;
    float GetFloat(const std::string& name, float fallback = 0) const;
    void SetFloat(const std::string& name, float value);
    int GetInt(const std::string& name, int fallback = 0) const;
    void SetInt(const std::string& name, int value) { SetFloat(name, static_cast<float>(value)); }
    // "_Color" reads and writes the main colour.
    Color GetColor(const std::string& name) const;
    void SetColor(const std::string& name, const Color& c);
    Vec4 GetVector(const std::string& name) const;
    void SetVector(const std::string& name, const Vec4& v);
    // "_MainTex" reads and writes the main texture.
    Texture2D* GetTexture(const std::string& name) const;
    void SetTexture(const std::string& name, Texture2D* texture);

    void EnableKeyword(const std::string& keyword);
    void DisableKeyword(const std::string& keyword);
    bool IsKeywordEnabled(const std::string& keyword) const;
    const std::vector<std::string>& Keywords() const { return keywords_; }

    int RenderQueue() const { return renderQueue_; }
    void SetRenderQueue(int queue) { renderQueue_ = queue; }
    // The queue drawing uses: the material's own, or the shader's for -1.
    int EffectiveRenderQueue() const;
    bool IsTranslucent() const { return EffectiveRenderQueue() > QueueOpaqueLast; }
    // Translucent meshes draw their depth first, so a figure made of several
    // parts shows only its front surface, blended once.
    bool DepthPrepass() const { return depthPrepass_; }
    void SetDepthPrepass(bool on) { depthPrepass_ = on; }

    static void Reflect(reflect::Registrar<Material>& r);

  private:
    std::string shader_ = "Lit";
    Color color_ = Color::White();
    std::string mainTexturePath_;
    Ref<Texture2D> mainTexture_;
    int renderQueue_ = -1;
    bool depthPrepass_ = true;
    std::vector<std::string> keywords_;
    std::vector<MaterialFloat> floats_;
    std::vector<MaterialColor> colors_;
    std::vector<MaterialVector> vectors_;
    std::vector<MaterialTexture> textures_;
};

}  // namespace engine
