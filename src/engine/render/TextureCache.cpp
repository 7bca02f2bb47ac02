/*
 * Hands out shared textures by name, generating the built-in shapes from distance formulas and
 * loading other names from the content folder. Get looks among the loaded textures, then among the
 * failed names, and only then does the work, recording either outcome so it is not repeated. All
 * calls share one state object, which owns the textures; callers receive plain pointers that last
 * until Clear.
 */
#include "engine/render/TextureCache.h"

#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "engine/core/Log.h"
#include "engine/render/Texture2D.h"

namespace engine {
namespace {

struct CacheState {
    std::filesystem::path root = LIMBER_CONTENT_DIR;
    std::map<std::string, std::unique_ptr<Texture2D>, std::less<>> textures;
    // Names in here return null without another attempt or log line until Clear or a new content
    // root empties the set.
    std::set<std::string, std::less<>> failed;
};

CacheState& State() {
    static CacheState state;
    return state;
}

// Coverage of a pixel by a shape given as a signed distance (negative
// inside), one pixel of smooth edge for anti-aliasing.
float Coverage(float signedDistance) {
    // A distance of 0 gives 0.5, half a pixel inside gives 1 and half a pixel outside gives 0.
    return math::Clamp01(0.5f - signedDistance);
}

std::unique_ptr<Texture2D> MakeShape(int w, int h, float (*alpha)(float x, float y, int w, int h)) {
    auto t = std::make_unique<Texture2D>(w, h);
    auto& px = t->MutablePixels();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Shapes are sampled at pixel centres, hence the added 0.5.
            const float a = alpha(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, w, h);
            uint8_t* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
            // Transparent pixels are white too, so bilinear filtering along an edge fades alpha
            // without mixing in a dark colour.
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(std::lround(math::Clamp01(a) * 255.f));
        }
    }
    return t;
}

std::unique_ptr<Texture2D> MakeBuiltin(std::string_view shape) {
    if (shape == "white")
        return MakeShape(4, 4, [](float, float, int, int) { return 1.f; });
    if (shape == "circle") {
        return MakeShape(128, 128, [](float x, float y, int w, int) {
            const float r = static_cast<float>(w) * 0.5f;
            // The radius is one pixel short of the half width (63 of 64), so the smooth edge fits
            // inside the image.
            return Coverage(std::hypot(x - r, y - r) - (r - 1.f));
        });
    }
    if (shape == "ring") {
        return MakeShape(128, 128, [](float x, float y, int w, int) {
            const float r = static_cast<float>(w) * 0.5f;
            const float d = std::hypot(x - r, y - r);
            const float thickness = r * 0.16f;
            // Distance from the band's middle line, less half its thickness. With r = 64 the band
            // is 10.24 thick and runs from 52.76 to 63.
            return Coverage(std::abs(d - (r - 1.f - thickness * 0.5f)) - thickness * 0.5f);
        });
    }
    if (shape == "soft") {
        return MakeShape(64, 64, [](float x, float y, int w, int) {
            const float r = static_cast<float>(w) * 0.5f;
            const float t = math::Clamp01(std::hypot(x - r, y - r) / r);
            // The falloff (1 - t²)² is flat at both the centre and the rim, so neither shows a
            // crease; halfway out it is about 0.56.
            const float s = 1.f - t * t;
            return s * s;
        });
    }
    if (shape == "rounded") {
        return MakeShape(64, 64, [](float x, float y, int w, int h) {
            const float radius = 20.f;
            // Distance past an inner core that reaches 32 - 20 - 1 = 11 pixels from the centre.
            // Adding the radius puts the straight edges at 31, and each corner takes up 21 pixels,
            // which RoundedBorder (22) must cover.
            const float qx =
                std::abs(x - static_cast<float>(w) * 0.5f) - (static_cast<float>(w) * 0.5f - radius - 1.f);
            const float qy =
                std::abs(y - static_cast<float>(h) * 0.5f) - (static_cast<float>(h) * 0.5f - radius - 1.f);
            const float outside = std::hypot(std::max(qx, 0.f), std::max(qy, 0.f));
            // Negative only inside the core, where `outside` is 0; the two together form one
            // signed distance.
            const float inside = std::min(std::max(qx, qy), 0.f);
            return Coverage(outside + inside - radius);
        });
    }
    return nullptr;
}

// A relative path that stays inside the content folder.
bool IsContainedPath(const std::filesystem::path& p) {
    if (p.empty() || p.is_absolute() || p.has_root_name())
        return false;
    // Normalising first exposes hidden climbs: "a/../../b" becomes "../b" and is refused, while
    // "a/../b" becomes "b" and passes. The disk is not consulted, so a missing file fails later,
    // in LoadFile.
    const std::filesystem::path normal = p.lexically_normal();
    return !normal.empty() && *normal.begin() != "..";
}

}  // namespace

void TextureCache::SetContentRoot(const std::filesystem::path& root) {
    if (State().root != root) {
        State().root = root;
        // Names that failed may exist under the new root. Textures already loaded stay cached
        // until Clear.
        State().failed.clear();
    }
}

const std::filesystem::path& TextureCache::ContentRoot() {
    return State().root;
}

Texture2D* TextureCache::Get(const std::string& name) {
    CacheState& s = State();
    if (auto it = s.textures.find(name); it != s.textures.end())
        return it->second.get();
    if (s.failed.count(name))
        return nullptr;
    std::unique_ptr<Texture2D> texture;
    static constexpr std::string_view prefix = "builtin:";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (name.rfind(prefix, 0) == 0) {
        texture = MakeBuiltin(std::string_view(name).substr(prefix.size()));
        if (!texture)
            Log::Error(
                "Texture \"{}\": no such built-in texture (expected builtin:white, builtin:circle, "
                "builtin:ring, builtin:soft or builtin:rounded)",
                name);
        else
            texture->SetName(name);
    } else if (!IsContainedPath(name)) {
        Log::Error("Texture \"{}\": expected a path relative to the content folder, inside it", name);
    } else {
        if (Result<std::unique_ptr<Texture2D>> loaded = Texture2D::LoadFile(s.root / name))
            texture = std::move(*loaded);
        else
            Log::Error("Texture {}", loaded.error());
    }
    if (!texture) {
        s.failed.insert(name);
        return nullptr;
    }
    Texture2D* raw = texture.get();
    s.textures.emplace(name, std::move(texture));
    return raw;
}

Texture2D* TextureCache::White() {
    return Get("builtin:white");
}

void TextureCache::Clear() {
    // Destroys the textures, so pointers from earlier Get calls must not be used afterwards.
    State().textures.clear();
    State().failed.clear();
}

}  // namespace engine
