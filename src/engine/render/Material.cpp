/*
 * Holds a material's shader name, main colour and texture, and lists of named properties searched
 * by name. Setters update an entry or append a new one, and getters return a default when the name
 * is absent. "_Color" and "_MainTex" are routed to dedicated fields instead of the lists. Textures
 * come from a reference set in code first, then from a stored path through TextureCache.
 */
#include "engine/render/Material.h"

#include <algorithm>

#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

LIMBER_REFLECT_STRUCT(MaterialFloat);
LIMBER_REFLECT_STRUCT(MaterialColor);
LIMBER_REFLECT_STRUCT(MaterialVector);
LIMBER_REFLECT_STRUCT(MaterialTexture);
LIMBER_REFLECT_CLASS(Material, engine::content::DataAsset);

void MaterialFloat::Reflect(reflect::Registrar<MaterialFloat>& r) {
    r.Field("name", &MaterialFloat::name);
    r.Field("value", &MaterialFloat::value);
}
void MaterialColor::Reflect(reflect::Registrar<MaterialColor>& r) {
    r.Field("name", &MaterialColor::name);
    r.Field("value", &MaterialColor::value);
}
void MaterialVector::Reflect(reflect::Registrar<MaterialVector>& r) {
    r.Field("name", &MaterialVector::name);
    r.Field("value", &MaterialVector::value);
}
// Registers the path but not the live texture reference, so a texture assigned in code is not part
// of the reflected data.
void MaterialTexture::Reflect(reflect::Registrar<MaterialTexture>& r) {
    r.Field("name", &MaterialTexture::name);
    r.Field("path", &MaterialTexture::path);
}

void Material::Reflect(reflect::Registrar<Material>& r) {
    r.Field("shader", &Material::shader_);
    r.Field("color", &Material::color_);
    // The reflected "mainTexture" is the path string, not the reference in mainTexture_.
    r.Field("mainTexture", &Material::mainTexturePath_);
    r.Field("renderQueue", &Material::renderQueue_);
    r.Field("depthPrepass", &Material::depthPrepass_);
    r.Field("keywords", &Material::keywords_);
    r.Field("floats", &Material::floats_);
    r.Field("colors", &Material::colors_);
    r.Field("vectors", &Material::vectors_);
    r.Field("textures", &Material::textures_);
}

namespace {

// Linear search giving the first match or end(). Being generic over Seq lets const getters and
// mutating setters share it, with the matching kind of iterator.
template <typename Seq>
auto FindNamed(Seq& seq, const std::string& name) {
    return std::find_if(seq.begin(), seq.end(), [&](const auto& p) { return p.name == name; });
}

}  // namespace

Material::Material() {
    SetName("Material");
}

Material::Material(std::string shader) : shader_(std::move(shader)) {
    SetName("Material");
}

// Copies field by field, so a new member has to be added here too or instances will lose it.
// Property lists are duplicated and can then be changed separately, but the texture references
// still point at the same textures.
std::unique_ptr<Material> Material::Clone() const {
    auto copy = std::make_unique<Material>(shader_);
    copy->SetName(Name() + " (Instance)");
    copy->color_ = color_;
    copy->mainTexturePath_ = mainTexturePath_;
    copy->mainTexture_ = mainTexture_;
    copy->renderQueue_ = renderQueue_;
    copy->depthPrepass_ = depthPrepass_;
    copy->keywords_ = keywords_;
    copy->floats_ = floats_;
    copy->colors_ = colors_;
    copy->vectors_ = vectors_;
    copy->textures_ = textures_;
    return copy;
}

bool Material::IsKnownShader(const std::string& shader) {
    return shader == "Lit" || shader == "Unlit" || shader == "Transparent" || shader == "Sprite" ||
           shader == "Particle" || shader == "Line" || shader == "Curved" || shader == "CurvedOffset";
}

// A name not listed here, known or not, gets the opaque queue; that includes "Line".
int Material::ShaderQueue(const std::string& shader) {
    return (shader == "Transparent" || shader == "Sprite" || shader == "Particle") ? QueueTransparent
                                                                                   : QueueGeometry;
}

// Any negative value defers to the shader, while 0 is a real queue. For example, -1 with "Sprite"
// gives 3000, and an explicit 2450 with "Sprite" stays 2450, which makes IsTranslucent false.
int Material::EffectiveRenderQueue() const {
    return renderQueue_ >= 0 ? renderQueue_ : ShaderQueue(shader_);
}

Texture2D* Material::MainTexture() const {
    // The path is looked up only when the reference yields nothing, so a texture set in code
    // overrides the stored one.
    if (Texture2D* t = mainTexture_.Get())
        return t;
    return mainTexturePath_.empty() ? nullptr : TextureCache::Get(mainTexturePath_);
}

void Material::SetMainTexture(Texture2D* texture) {
    // Setting null has to clear the path as well, or MainTexture would fall back to it and the
    // texture would reappear. A non-null texture leaves the path in place.
    mainTexture_ = Ref<Texture2D>(texture);
    if (!texture)
        mainTexturePath_.clear();
}

bool Material::HasProperty(const std::string& name) const {
    // These two are fields present in every material, so they count as properties even when no
    // texture is set.
    if (name == "_Color" || name == "_MainTex")
        return true;
    return FindNamed(floats_, name) != floats_.end() || FindNamed(colors_, name) != colors_.end() ||
           FindNamed(vectors_, name) != vectors_.end() || FindNamed(textures_, name) != textures_.end();
}

float Material::GetFloat(const std::string& name, float fallback) const {
    auto it = FindNamed(floats_, name);
    return it != floats_.end() ? it->value : fallback;
}

void Material::SetFloat(const std::string& name, float value) {
    auto it = FindNamed(floats_, name);
    if (it != floats_.end())
        it->value = value;
    else
        floats_.push_back({name, value});
}

// Integers share the float list, so GetInt and GetFloat see the same entry. The cast drops the
// fraction: 2.9 reads as 2. Whole numbers above 16777216 may not survive SetInt exactly.
int Material::GetInt(const std::string& name, int fallback) const {
    auto it = FindNamed(floats_, name);
    return it != floats_.end() ? static_cast<int>(it->value) : fallback;
}

Color Material::GetColor(const std::string& name) const {
    if (name == "_Color")
        return color_;
    auto it = FindNamed(colors_, name);
    // There is no fallback argument as with floats; a missing colour reads as Color::Clear().
    return it != colors_.end() ? it->value : Color::Clear();
}

void Material::SetColor(const std::string& name, const Color& c) {
    // Must come before the list search: an entry named "_Color" in colors_ would never be read by
    // GetColor.
    if (name == "_Color") {
        color_ = c;
        return;
    }
    auto it = FindNamed(colors_, name);
    if (it != colors_.end())
        it->value = c;
    else
        colors_.push_back({name, c});
}

Vec4 Material::GetVector(const std::string& name) const {
    auto it = FindNamed(vectors_, name);
    return it != vectors_.end() ? it->value : Vec4(0);
}

void Material::SetVector(const std::string& name, const Vec4& v) {
    auto it = FindNamed(vectors_, name);
    if (it != vectors_.end())
        it->value = v;
    else
        vectors_.push_back({name, v});
}

Texture2D* Material::GetTexture(const std::string& name) const {
    if (name == "_MainTex")
        return MainTexture();
    auto it = FindNamed(textures_, name);
    if (it == textures_.end())
        return nullptr;
    // Same precedence as MainTexture: the reference first, then the path.
    if (Texture2D* t = it->texture.Get())
        return t;
    return it->path.empty() ? nullptr : TextureCache::Get(it->path);
}

void Material::SetTexture(const std::string& name, Texture2D* texture) {
    if (name == "_MainTex") {
        SetMainTexture(texture);
        return;
    }
    auto it = FindNamed(textures_, name);
    if (it == textures_.end()) {
        // Setting null on an unknown name still adds an entry, after which HasProperty reports
        // true for it.
        textures_.push_back({name, std::string(), Ref<Texture2D>(texture)});
        return;
    }
    // As with the main texture, null also drops the path so that GetTexture cannot fall back to
    // it.
    it->texture = Ref<Texture2D>(texture);
    if (!texture)
        it->path.clear();
}

void Material::EnableKeyword(const std::string& keyword) {
    // Keeps each keyword listed once however often it is enabled, so a single DisableKeyword turns
    // it off; enables are not counted.
    if (!IsKeywordEnabled(keyword))
        keywords_.push_back(keyword);
}

void Material::DisableKeyword(const std::string& keyword) {
    std::erase(keywords_, keyword);
}

bool Material::IsKeywordEnabled(const std::string& keyword) const {
    return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

}  // namespace engine
