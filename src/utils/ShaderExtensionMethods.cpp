/*
 * Picks one complete row of settings for the requested mode, then writes the whole row to the
 * material. Since each mode sets the same properties, nothing of the previous mode survives a
 * switch.
 */
#include "utils/ShaderExtensionMethods.h"

namespace utils {

namespace {
// The material's blend-factor codes.
constexpr int kZero = 0;
constexpr int kOne = 1;
constexpr int kSrcAlpha = 5;
constexpr int kOneMinusSrcAlpha = 10;

struct ModeSettings {
    int src;
    int dst;
    int zWrite;
    bool alphaTest;
    bool alphaBlend;
    bool alphaPremultiply;
    int queue;
};

// Off is an explicit disable, because a keyword enabled by an earlier mode would otherwise stay
// on.
void SetKeyword(engine::Material& m, const char* keyword, bool on) {
    if (on) {
        m.EnableKeyword(keyword);
    } else {
        m.DisableKeyword(keyword);
    }
}
}  // namespace

void ShaderExtensionMethods::ChangeRenderMode(engine::Material& material, BlendMode blendMode) {
    ModeSettings s{};
    switch (blendMode) {
        case BlendMode::Opaque:
            s = {kOne, kZero, 1, false, false, false, -1};
            break;
        case BlendMode::Cutout:
            s = {kOne, kZero, 1, true, false, false, engine::Material::QueueAlphaTest};
            break;
        case BlendMode::Fade:
            // The source is weighted by its alpha: at alpha 0.25 the result is 0.25 of the source
            // plus 0.75 of what lies behind.
            s = {kSrcAlpha, kOneMinusSrcAlpha, 0, false, true, false, engine::Material::QueueTransparent};
            break;
        case BlendMode::Transparent:
            s = {kOne, kOneMinusSrcAlpha, 0, false, false, true, engine::Material::QueueTransparent};
            break;
        default:
            // Returns before the first write, so the material keeps its current mode.
            return;
    }
    material.SetFloat("_Mode", static_cast<float>(static_cast<int>(blendMode)));
    material.SetInt("_SrcBlend", s.src);
    material.SetInt("_DstBlend", s.dst);
    material.SetInt("_ZWrite", s.zWrite);
    SetKeyword(material, "_ALPHATEST_ON", s.alphaTest);
    SetKeyword(material, "_ALPHABLEND_ON", s.alphaBlend);
    SetKeyword(material, "_ALPHAPREMULTIPLY_ON", s.alphaPremultiply);
    material.SetRenderQueue(s.queue);
}

}  // namespace utils
